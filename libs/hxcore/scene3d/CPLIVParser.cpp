/*
 * Turns Inventor text into a tree of scene nodes and writes such a tree back as text. Reading goes
 * line by line and word by word: read() prepares a line, handleWord() tracks the bracket depth,
 * and handleItem() acts on a word according to the keyword whose bracket is open at that depth.
 * Numbers go to the node of their kind that was opened last, so the node tables and the level in
 * Reader are state the handlers share. Writing walks the children recursively into one byte array,
 * where LineWriter fills the long number lists in place, and then hands the array to the stream.
 */
#include "hxcore/scene3d/CPLIVParser.h"

#include "hxcore/scene3d/C3DSceneNode.h"
#include "hxtoolkit/log/CHXSLog.h"

#include <QByteArray>
#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// Item numbers of the keywords; 0 is the level outside every bracket.
enum Item {
    // The order must match the first 44 entries of kKeywords, because a word's item number is its
    // table index plus one. Inserting a name in one list alone would shift the items after it.
    OUTSIDE = 0, BASECOLOR = 1, COLORINDEX, COORDINDEX, COORDINATE3, COORDINATE4, DIFFUSECOLOR, INDEXEDFACESET,
    INDEXEDLINESET, INDEXEDNURBSCURVE, INDEXEDNURBSSURFACE, INDEXEDTRIANGLESTRIPSET, INFO, LABEL, LIGHTMODEL,
    MATERIAL, MATERIALBINDING, MATERIALINDEX, MATRIXTRANSFORM, NORMAL, NORMALBINDING, NORMALINDEX, POINT, RGB,
    ROTATION, ROTATIONXYZ, SCALE, SELECTION, SEPARATOR, SHAPEHINTS, TEXTURE2, TEXTURE2TRANSFORM,
    TEXTURECOORDINATE2, TEXTURECOORDINATEBINDING, TEXTURECOORDINATEDEFAULT, TEXTURECOORDINDEX, TRANSFORM,
    TRANSLATION, TRANSPARENCY, TRIANGLESTRIPSET, UKNOTVECTOR, VECTOR, VERTEX, VERTEXPROPERTY, VKNOTVECTOR
};

// Entry i has item number i + 1: SEPARATOR stands at index 27 and gets 28. The entries from "{" on
// get 45 to 71, which have no enumerator, so a bracket opened after one of them falls to the
// default case of handleItem().
const char* const kKeywords[71] = {
    "BASECOLOR", "COLORINDEX", "COORDINDEX", "COORDINATE3", "COORDINATE4", "DIFFUSECOLOR", "INDEXEDFACESET",
    "INDEXEDLINESET", "INDEXEDNURBSCURVE", "INDEXEDNURBSSURFACE", "INDEXEDTRIANGLESTRIPSET", "INFO", "LABEL",
    "LIGHTMODEL", "MATERIAL", "MATERIALBINDING", "MATERIALINDEX", "MATRIXTRANSFORM", "NORMAL", "NORMALBINDING",
    "NORMALINDEX", "POINT", "RGB", "ROTATION", "ROTATIONXYZ", "SCALE", "SELECTION", "SEPARATOR", "SHAPEHINTS",
    "TEXTURE2", "TEXTURE2TRANSFORM", "TEXTURECOORDINATE2", "TEXTURECOORDINATEBINDING", "TEXTURECOORDINATEDEFAULT",
    "TEXTURECOORDINDEX", "TRANSFORM", "TRANSLATION", "TRANSPARENCY", "TRIANGLESTRIPSET", "UKNOTVECTOR", "VECTOR",
    "VERTEX", "VERTEXPROPERTY", "VKNOTVECTOR", "{", "}", "[", "]", "#INVENTOR", "NUMUCONTROLPOINTS",
    "NUMVCONTROLPOINTS", "STRING", "MODEL", "AMBIENTCOLOR", "EMISSIVECOLOR", "SHININESS", "SPECULARCOLOR", "VALUE",
    "MATRIX", "CREASEANGLE", "FACETYPE", "SHAPETYPE", "VERTEXORDERING", "BLENDCOLOR", "FILENAME", "IMAGE", "WRAPS",
    "WRAPT", "SCALEFACTOR", "SCALEORIENTATION", "CENTER"};

/// The memory bounds of one file.
constexpr long kMaxPoints = 800000;
// Both limits are compared with "greater than" after counting, so exactly 800,000 faces still load
// and the next one fails the read.
constexpr long kMaxFaces = 800000;

void logError(const QString& strText)
{
    postLogEntry(strText, 3);
}

// The cast to unsigned char is required: std::toupper is undefined for negative values, which
// Latin-1 bytes above 127 become where char is signed.
std::string upper(const std::string& s)
{
    std::string u(s);
    for (char& c : u)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

// Braces and square brackets are treated alike here, so a "{" may be balanced by a "]" as far as
// the depth count goes.
bool isBracket(const std::string& w, bool bOpening)
{
    return bOpening ? (w == "{" || w == "[") : (w == "}" || w == "]");
}

/// The length of the number at the start of \a p (sign, digits, point, exponent), 0 for none.
size_t numberPrefix(const char* p, bool bInteger)
{
    // Relies on the terminating NUL to stop the scan. "-.5" gives 3, "12.7" gives 4 or, with
    // bInteger, 2, and "." gives 0 because at least one digit is needed.
    size_t i = 0;
    if (p[i] == '+' || p[i] == '-')
        ++i;
    size_t nDigits = 0;
    while (std::isdigit(static_cast<unsigned char>(p[i])))
        ++i, ++nDigits;
    if (!bInteger && p[i] == '.') {
        ++i;
        while (std::isdigit(static_cast<unsigned char>(p[i])))
            ++i, ++nDigits;
    }
    if (nDigits == 0)
        return 0;
    if (!bInteger && (p[i] == 'e' || p[i] == 'E')) {
        // The exponent counts only if a digit follows it. "2e+" therefore yields length 1 and
        // leaves "e+" unread, while "2e+3" yields 4.
        size_t j = i + 1;
        if (p[j] == '+' || p[j] == '-')
            ++j;
        if (std::isdigit(static_cast<unsigned char>(p[j]))) {
            while (std::isdigit(static_cast<unsigned char>(p[j])))
                ++j;
            i = j;
        }
    }
    return i;
}

/// The number the word begins with (C-locale), as "%f" or "%d" reads it.
bool leadingNumber(const std::string& w, double& d, bool bInteger = false)
{
    // Trailing characters are tolerated: "3abc" reads as 3. Words such as "nan" or "inf" hold no
    // leading digit and fail. The caller must test the result, since d may have been overwritten
    // even when the conversion fails.
    const size_t n = numberPrefix(w.c_str(), bInteger);
    if (n == 0)
        return false;
    bool bOk = false;
    d = QByteArray(w.c_str(), int(n)).toDouble(&bOk);
    return bOk;
}

/// The reader of one call.
class Reader {
public:
    // Meant for one read() call: counters, level and tables are not reset between texts.
    explicit Reader(const QString& strFileName) : m_strFileName(strFileName) {}
    ~Reader()
    {
        // Covers the early returns of read(), where the tree has no owner yet. Deleting from the
        // root is enough for nodes added below it; nodes without a separator belong to
        // m_vecOrphans.
        if (m_pRoot && !m_bHandedOver) {
            m_pRoot->deleteNodes();
            delete m_pRoot;
        }
    }

    C3DSeparatorNode* read(const QString& strText);
    /// The file was refused because it holds more points or faces than a file may.
    bool overLimit() const { return m_bOverLimit; }

private:
    // Next goes on with the next word, and EndLine drops the rest of the line. Stop ends the
    // reading but keeps the tree built so far, whereas Fail gives up the tree and makes read()
    // return null.
    enum class Step { Next, EndLine, Stop, Fail };

    Step handleWord(const std::string& w);
    // Receives the keyword of the open bracket, the keyword one level further out and the word
    // itself, brackets included.
    Step handleItem(int nItem, int nParent, const std::string& w);
    /// Whether closing \a nItem recomputes the level.
    static bool closes(int nItem, int nParent);
    std::string nextWord();
    bool nextNumber(double& d);
    template <class T> T* create(std::vector<T*>& vecKind);
    void readColour(const std::string& w);
    Step addPointComponent(double d);

    QString m_strFileName;
    // The current line as Latin-1 bytes, with commas already turned into blanks and the first
    // bracket set apart. m_nPos is the scan position in it.
    std::string m_strLine;
    size_t m_nPos = 0;
    // The first word of the current line, which lets MATERIAL tell a diffuse colour from the
    // numbers of its other fields.
    std::string m_strFirstWord;
    // The word handled before the current one. It survives line ends, so a keyword and its bracket
    // may stand on different lines. The initial blank matches no keyword.
    std::string m_strPrevious = " ";
    // Opening brackets seen so far, of both kinds. The depth is this count minus m_nClose.
    long m_nOpen = 0;
    long m_nClose = 0;
    // The item open at each level, with index 0 for the outside. Inside "Separator { Coordinate3 {
    // point [" it holds OUTSIDE, SEPARATOR, COORDINATE3, POINT.
    std::vector<int> m_vecItems{OUTSIDE};
    long m_nLevel = 0;
    std::string m_strItemName = "Top";
    // Separators in the order they were opened, including closed ones; m_vecStack holds those
    // still open. Neither table owns its nodes, nor do the tables per kind below.
    std::vector<C3DSeparatorNode*> m_vecSeparators;
    std::vector<C3DCoordinate3Node*> m_vecCoordinates;
    std::vector<C3DIndexedFaceSetNode*> m_vecFaceSets;
    std::vector<C3DMaterialNode*> m_vecMaterials;
    std::vector<C3DTransformNode*> m_vecTransforms;
    std::vector<C3DShapeHintsNode*> m_vecShapeHints;
    std::vector<C3DInfoNode*> m_vecInfos;
    /// Nodes opened before any separator: nothing holds them, the reader frees them.
    std::vector<std::unique_ptr<C3DSceneNode>> m_vecOrphans;
    // The separator that receives new nodes. It is null until the first one opens and is not reset
    // to null afterwards.
    C3DSeparatorNode* m_pCurrent = nullptr;
    std::vector<C3DSeparatorNode*> m_vecStack;
    long m_nPoints = 0;
    long m_nFaces = 0;
    // Vertex numbers of the face being read, collected until a -1 ends it. A face may therefore
    // stretch over several lines.
    std::vector<unsigned int> m_vecFace;
    double m_dPoint[3] = {0.0, 0.0, 0.0};
    // How many of the three coordinates in m_dPoint are filled, from 0 to 2 between calls.
    int m_nComponent = 0;
    // Begins as the identity. Cells are filled in file order, and the whole matrix goes to the
    // node when the MatrixTransform closes.
    float m_fMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    int m_nCell = 0;
    C3DSeparatorNode* m_pRoot = nullptr;
    // Set once read() returns normally; from then on the caller owns the tree and the destructor
    // must leave it alone.
    bool m_bHandedOver = false;
    bool m_bOverLimit = false;
};

// Returns an empty string at the end of the line, which is what ends the word loop in read().
std::string Reader::nextWord()
{
    while (m_nPos < m_strLine.size() && std::isspace(static_cast<unsigned char>(m_strLine[m_nPos])))
        ++m_nPos;
    const size_t nStart = m_nPos;
    while (m_nPos < m_strLine.size() && !std::isspace(static_cast<unsigned char>(m_strLine[m_nPos])))
        ++m_nPos;
    return m_strLine.substr(nStart, m_nPos - nStart);
}

// Reads from the scan position instead of from a word already taken. If no number stands there the
// position stays put, so the word can still be read by nextWord().
bool Reader::nextNumber(double& d)
{
    size_t p = m_nPos;
    while (p < m_strLine.size() && std::isspace(static_cast<unsigned char>(m_strLine[p])))
        ++p;
    const size_t n = numberPrefix(m_strLine.c_str() + p, false);
    if (n == 0)
        return false;
    bool bOk = false;
    d = QByteArray(m_strLine.c_str() + p, int(n)).toDouble(&bOk);
    m_nPos = p + n;
    return bOk;
}

// Puts the node at the end of its table, so back() is the one that the following values fill.
// Without a current separator the node is still usable that way, but it goes to the orphans and
// not into the tree.
template <class T> T* Reader::create(std::vector<T*>& vecKind)
{
    T* pNode = new T;
    vecKind.push_back(pNode);
    if (m_pCurrent)
        m_pCurrent->addChild(pNode);
    else
        m_vecOrphans.emplace_back(pNode);
    return pNode;
}

// The word passed in is the red part; green and blue are taken from the rest of the line, so the
// word loop does not see them again. A part that is missing counts as 0: "0.8 0.2" gives (0.8,
// 0.2, 0).
void Reader::readColour(const std::string& w)
{
    bool bOk = false;
    const double r = QByteArray::fromStdString(w).toDouble(&bOk);
    double g = 0.0, b = 0.0;
    if (nextNumber(g))
        nextNumber(b);
    if (!m_vecMaterials.empty())
        m_vecMaterials.back()->setDiffuseColor(float(bOk ? r : 0.0), float(g), float(b));
}

Reader::Step Reader::addPointComponent(double d)
{
    // The count survives line ends, so the coordinates of a vertex may be split over lines.
    m_dPoint[m_nComponent++] = d;
    if (m_nComponent < 3)
        return Step::Next;
    m_nComponent = 0;
    // Counted before the vertex is stored, so the vertex past the limit is not added. Points are
    // counted even when they go to an orphan node.
    if (++m_nPoints > kMaxPoints) {
        m_bOverLimit = true;
        logError(QStringLiteral("IV Read - %1 holds more than %2 points: the file is not read.")
                     .arg(m_strFileName)
                     .arg(kMaxPoints));
        return Step::Fail;
    }
    if (!m_vecCoordinates.empty())
        m_vecCoordinates.back()->addVertex(m_dPoint[0], m_dPoint[1], m_dPoint[2]);
    return Step::Next;
}

bool Reader::closes(int nItem, int nParent)
{
    // Answers whether the depth drops as soon as this item's bracket closes. For an item answered
    // with false, m_nLevel stays until an opening bracket recomputes it from the counters.
    switch (nItem) {
    case SEPARATOR: case COORDINATE3: case INDEXEDFACESET: case MATERIAL: case MATRIXTRANSFORM: case SHAPEHINTS:
    case INFO: case BASECOLOR: case COORDINATE4: case INDEXEDLINESET: case INDEXEDNURBSSURFACE:
    case INDEXEDTRIANGLESTRIPSET: case LIGHTMODEL: case NORMAL: case TRANSFORM: case MATERIALBINDING:
    case NORMALBINDING: case TEXTURECOORDINATEBINDING: case TEXTURE2: case TEXTURECOORDINATE2: case VERTEXPROPERTY:
    case COORDINDEX: case DIFFUSECOLOR: case MATERIALINDEX: case RGB: case TEXTURECOORDINDEX: case TRANSPARENCY:
    case UKNOTVECTOR: case VKNOTVECTOR: case VECTOR:
        return true;
    case POINT:
        return nParent == COORDINATE3 || nParent == TEXTURECOORDINATE2;
    case NORMALINDEX:
        return nParent != INDEXEDTRIANGLESTRIPSET;
    case VERTEX:
        return nParent == VERTEXPROPERTY;
    default:
        return false;
    }
}

Reader::Step Reader::handleWord(const std::string& w)
{
    if (isBracket(w, true)) {
        // A bracket gets its meaning from the word before it, in whatever case it is written. In
        // "DEF name Separator {" that word is Separator, so the words before it do not matter. An
        // unknown word gives -1.
        const int nItem = CPLIVParser::getEnumIVItemFromString(QString::fromLatin1(upper(m_strPrevious).c_str()));
        ++m_nOpen;
        m_nLevel = m_nOpen - m_nClose;
        if (m_vecItems.size() <= size_t(m_nLevel))
            m_vecItems.resize(size_t(m_nLevel) + 1, OUTSIDE);
        m_vecItems[size_t(m_nLevel)] = nItem;
        m_strItemName = m_strPrevious;
        return handleItem(nItem, m_nLevel > 0 ? m_vecItems[size_t(m_nLevel - 1)] : OUTSIDE, w);
    }
    if (isBracket(w, false)) {
        // A closing bracket without an open one ends the reading. The check comes before the
        // count, so the depth cannot turn negative and index m_vecItems wrongly.
        if (m_nClose >= m_nOpen) {
            logError(QStringLiteral("IV Read - Fatal error! Currently processing field") +
                     QString::fromLatin1(m_strItemName.c_str()));
            return Step::Stop;
        }
        ++m_nClose;
        // Item and parent are looked up before the level drops, so the handler that opened a node
        // also sees its closing bracket.
        const int nItem = m_vecItems[size_t(m_nLevel)];
        const int nParent = m_nLevel > 0 ? m_vecItems[size_t(m_nLevel - 1)] : OUTSIDE;
        const Step eStep = handleItem(nItem, nParent, w);
        if (closes(nItem, nParent))
            m_nLevel = m_nOpen - m_nClose;
        return eStep;
    }
    return handleItem(m_vecItems[size_t(m_nLevel)], m_nLevel > 0 ? m_vecItems[size_t(m_nLevel - 1)] : OUTSIDE, w);
}

Reader::Step Reader::handleItem(int nItem, int nParent, const std::string& w)
{
    // A field name reaches the handler of the enclosing node first: "point" arrives at
    // COORDINATE3, and only the "[" after it opens POINT. That is why the cases below accept the
    // names of their fields and report other words.
    const bool bOpen = w == "{";
    const bool bBracket = isBracket(w, true) || isBracket(w, false);
    const std::string u = upper(w);
    // Logs the word and lets the scan go on; bad data does not fail the read.
    auto bad = [&](const char* pszPrefix) {
        logError(QString::fromLatin1(pszPrefix) + QStringLiteral("Bad data ") + QString::fromLatin1(w.c_str()));
    };
    auto oneOf = [&](std::initializer_list<const char*> words) {
        for (const char* p : words)
            if (u == p)
                return true;
        return false;
    };
    switch (nItem) {
    case SEPARATOR:
        if (bOpen) {
            auto* pSeparator = new C3DSeparatorNode;
            // The first separator becomes the root. A second one at the outermost level is added
            // below the current separator, because the caller gets a single tree.
            if (!m_pRoot)
                m_pRoot = pSeparator;
            else if (m_pCurrent)
                m_pCurrent->addChild(pSeparator);
            m_vecSeparators.push_back(pSeparator);
            m_vecStack.push_back(pSeparator);
            m_pCurrent = pSeparator;
            // Without a slash lastIndexOf() gives -1, so the base name is the whole name. "a/b.iv"
            // yields "a/b.iv:b.iv".
            const QString strBase = m_strFileName.mid(m_strFileName.lastIndexOf(QLatin1Char('/')) + 1);
            pSeparator->setSeparatorInfo(m_strFileName + QLatin1Char(':') + strBase);
        } else if (w == "}") {
            // When the outermost separator closes, m_pCurrent keeps its value, so nodes that
            // follow still find a parent.
            if (!m_vecStack.empty())
                m_vecStack.pop_back();
            if (!m_vecStack.empty())
                m_pCurrent = m_vecStack.back();
        }
        return Step::Next;
    case COORDINATE3:
        if (bOpen)
            create(m_vecCoordinates);
        else if (!bBracket && u != "POINT")
            bad("COORDINATE3: ");
        return Step::Next;
    case INDEXEDFACESET:
        if (bOpen)
            create(m_vecFaceSets);
        else if (u == "COORDINDEX")
            m_vecFace.clear();
        else if (!bBracket && !oneOf({"MATERIALINDEX", "NORMALINDEX", "TEXTURECOORDINDEX"}))
            bad("");
        return Step::Next;
    case MATERIAL:
        // Handles the form without brackets: in a line "diffuseColor 0.8 0.2 0.1" the name is
        // passed over and 0.8 starts readColour(). The name must be the first word of its line;
        // numbers after "ambientColor" and the like are ignored. A bracketed list is handled by
        // DIFFUSECOLOR.
        if (bOpen)
            create(m_vecMaterials);
        else if (!bBracket &&
                 !oneOf({"AMBIENTCOLOR", "EMISSIVECOLOR", "DIFFUSECOLOR", "SHININESS", "SPECULARCOLOR",
                         "TRANSPARENCY"}) &&
                 upper(m_strFirstWord) == "DIFFUSECOLOR")
            readColour(w);
        return Step::Next;
    case MATRIXTRANSFORM: {
        if (bOpen) {
            create(m_vecTransforms);
        } else if (w == "}") {
            if (!m_vecTransforms.empty()) {
                // The cells are collected as floats but the node takes doubles, hence the copy.
                double dMatrix[16];
                std::copy(std::begin(m_fMatrix), std::end(m_fMatrix), dMatrix);
                m_vecTransforms.back()->setTransformationMatrix(dMatrix);
            }
        } else if (u == "MATRIX") {
            // Restarts the filling at the first cell. Numbers beyond the sixteenth are ignored.
            m_nCell = 0;
        } else {
            double d = 0.0;
            if (!bBracket && leadingNumber(w, d) && m_nCell < 16)
                m_fMatrix[m_nCell++] = float(d);
        }
        return Step::Next;
    }
    case SHAPEHINTS:
        if (bOpen) {
            create(m_vecShapeHints);
        } else if (u == "FACETYPE" || u == "SHAPETYPE") {
            // Takes the field's value off the line, since it would otherwise arrive here as a word
            // and be logged as bad data.
            nextWord();
        } else if (u == "VERTEXORDERING") {
            const std::string strOrder = nextWord();
            if (!m_vecShapeHints.empty())
                m_vecShapeHints.back()->m_strVertexOrdering = QString::fromLatin1(strOrder.c_str());
        } else if (u == "CREASEANGLE") {
            // The angle is read to check and skip it; no node receives it.
            double d = 0.0;
            if (!nextNumber(d))
                bad("");
        } else if (!bBracket) {
            bad("");
        }
        return Step::Next;
    case INFO:
        if (bOpen) {
            create(m_vecInfos);
        } else if (u == "STRING") {
            // The rest of the line, trimmed; the scan then moves on by as many characters as the
            // trimmed rest holds, which leaves the closing quote of a quoted text (or, with a
            // closing brace on the same line, that brace) to be read.
            size_t nFirst = m_nPos, nEnd = m_strLine.size();
            while (nFirst < nEnd && std::isspace(static_cast<unsigned char>(m_strLine[nFirst])))
                ++nFirst;
            while (nEnd > nFirst && std::isspace(static_cast<unsigned char>(m_strLine[nEnd - 1])))
                --nEnd;
            QString strValue = QString::fromLatin1(m_strLine.c_str() + nFirst, int(nEnd - nFirst));
            // With the line 'string "abc"' the scan stands on the blank at index 6 and the trimmed
            // rest has 5 characters, so it moves to 11, the closing quote. That quote then arrives
            // as a word of its own and is ignored.
            m_nPos += nEnd - nFirst;
            if (strValue.startsWith(QLatin1Char('"')))
                strValue.remove(0, 1);
            if (strValue.endsWith(QLatin1Char('"')))
                strValue.chop(1);
            const QString strText = m_strFileName + QLatin1Char(':') + strValue;
            if (!m_vecInfos.empty())
                m_vecInfos.back()->setString(strText);
            // The text also goes to the separator opened last, which need not be the current one
            // if it has been closed already.
            if (!m_vecSeparators.empty())
                m_vecSeparators.back()->setSeparatorInfo(strText);
        }
        return Step::Next;
    case POINT:
        // Texture coordinates and four-part coordinates use the same field name, so the parent
        // decides; their numbers must not become vertices.
        if (nParent != COORDINATE3)
            return Step::Next;
        if (w == "[") {
            // A new list starts a fresh vertex, dropping coordinates left over from an incomplete
            // one.
            m_nComponent = 0;
        } else if (!bBracket) {
            double d = 0.0;
            // A word that is no number ends the line here, unlike in coordIndex, where it is
            // skipped and the rest is still read.
            if (!leadingNumber(w, d))
                return Step::EndLine;
            // Read as a single-precision number, kept widened.
            return addPointComponent(double(float(d)));
        }
        return Step::Next;
    case COORDINDEX:
        if (w == "[") {
            // Leftover indices of an unfinished face must not flow into the next list.
            m_vecFace.clear();
        } else if (!bBracket && nParent == INDEXEDFACESET) {
            double d = 0.0;
            if (!leadingNumber(w, d, true))
                return Step::Next;
            // In "0, 1, 2, -1" the first three numbers are collected and the -1 completes the
            // face. Numbers that no -1 follows make no face.
            if (d != -1.0) {
                // A number that is no vertex number (negative, or past the largest one) names no
                // vertex: the mesh refuses it as any index past its vertices.
                const double dLast = double(std::numeric_limits<unsigned int>::max());
                m_vecFace.push_back(d >= 0.0 && d <= dLast ? static_cast<unsigned int>(d)
                                                           : std::numeric_limits<unsigned int>::max());
                return Step::Next;
            }
            // Faces with fewer than three indices are dropped without being counted. Of longer
            // ones the first three indices form the triangle: "0, 1, 2, 3, -1" gives 0, 1, 2.
            if (m_vecFace.size() >= 3) {
                if (++m_nFaces > kMaxFaces) {
                    m_bOverLimit = true;
                    logError(QStringLiteral("IV Read - %1 holds more than %2 faces: the file is not read.")
                                 .arg(m_strFileName)
                                 .arg(kMaxFaces));
                    return Step::Fail;
                }
                if (!m_vecFaceSets.empty())
                    m_vecFaceSets.back()->addFace(m_vecFace[0], m_vecFace[1], m_vecFace[2]);
            }
            m_vecFace.clear();
        }
        return Step::Next;
    case DIFFUSECOLOR:
        // Each call uses up one triple of the line, so a line with two triples calls readColour()
        // twice on the same material.
        if (!bBracket)
            readColour(w);
        return Step::Next;
    // From here on no nodes are created. The cases skip field values and log words that do not
    // belong to the keyword.
    case BASECOLOR:
        if (!bBracket && u != "RGB")
            bad("");
        return Step::Next;
    case COORDINATE4:
        if (!bBracket && u != "POINT")
            bad("COORDINATE4: ");
        return Step::Next;
    case INDEXEDLINESET:
        if (!bBracket && u != "COORDINDEX" && u != "MATERIALINDEX")
            bad("");
        return Step::Next;
    case INDEXEDNURBSSURFACE:
        if (!bBracket &&
            !oneOf({"NUMUCONTROLPOINTS", "NUMVCONTROLPOINTS", "COORDINDEX", "UKNOTVECTOR", "VKNOTVECTOR"}))
            bad("");
        return Step::Next;
    case INDEXEDTRIANGLESTRIPSET:
        if (u == "COORDINDEX")
            m_vecFace.clear();
        else if (u == "VERTEXPROPERTY" || u == "NORMALINDEX")
            nextWord();
        else if (!bBracket)
            bad("");
        return Step::Next;
    case MATERIALBINDING:
        if (u == "VALUE") {
            nextWord();
        } else if (!bBracket) {
            double d = 0.0;
            if (!nextNumber(d))
                bad("");
        }
        return Step::Next;
    case NORMALBINDING: {
        double d = 0.0;
        if (u == "VALUE")
            nextWord();
        else if (!bBracket && !leadingNumber(w, d))
            bad("");
        return Step::Next;
    }
    case TEXTURECOORDINATEBINDING:
        if (u == "VALUE")
            nextWord();
        else if (!bBracket)
            bad("");
        return Step::Next;
    case TEXTURE2:
        // Other words of a texture, such as its file name, pass without a log entry.
        if (u == "MODEL" || u == "WRAPS" || u == "WRAPT")
            nextWord();
        return Step::Next;
    case TEXTURECOORDINATE2:
        if (!bBracket && u != "POINT")
            bad("TEXTURECOORDINATE2: ");
        return Step::Next;
    case VERTEXPROPERTY:
        if (u == "MATERIALBINDING" || u == "NORMALBINDING")
            nextWord();
        else if (!bBracket && u != "VERTEX" && u != "NORMAL")
            bad("");
        return Step::Next;
    case MATERIALINDEX:
        if (!bBracket && nParent != INDEXEDFACESET && nParent != INDEXEDLINESET) {
            double d = 0.0;
            if (!leadingNumber(w, d, true))
                bad("");
        }
        return Step::Next;
    // Takes the outside level, unknown keywords (-1) and keywords without a case. Their words are
    // ignored silently.
    default:
        return Step::Next;
    }
}

C3DSeparatorNode* Reader::read(const QString& strText)
{
    bool bHeader = true;
    int nStart = 0;
    // The "<=" allows a last pass at the very end of the text. After a final newline that pass
    // finds an empty line and breaks; after a last line without one, nStart is already past the
    // size.
    while (nStart <= strText.size()) {
        int nEnd = strText.indexOf(QLatin1Char('\n'), nStart);
        if (nEnd < 0)
            nEnd = strText.size();
        QString strLine = strText.mid(nStart, nEnd - nStart);
        nStart = nEnd + 1;
        if (strLine.endsWith(QLatin1Char('\r')))
            strLine.chop(1);
        if (strLine.isEmpty()) {
            if (nEnd >= strText.size())
                break;
            continue;
        }
        m_strLine = strLine.toLatin1().toStdString();
        // Inventor separates list values with commas. As blanks they let "0,1,2,-1" split into
        // four words.
        for (char& c : m_strLine)
            if (c == ',')
                c = ' ';
        // Only the first bracket after the first column gets blanks around it.
        const size_t nBracket = m_strLine.find_first_of("[]{}", 1);
        if (nBracket != std::string::npos) {
            // The blank behind the bracket goes in first, because inserting the one in front would
            // move the bracket. "Separator{" becomes "Separator { ".
            m_strLine.insert(nBracket + 1, 1, ' ');
            m_strLine.insert(nBracket, 1, ' ');
        }
        m_nPos = 0;
        if (bHeader) {
            // The first line that is not empty counts as the header, and its version is not
            // checked. A line of mere blanks passes too; a real header after it is then skipped as
            // a comment.
            bHeader = false;
            const std::string strFirst = nextWord();
            if (!strFirst.empty() && upper(strFirst) != "#INVENTOR") {
                logError(QStringLiteral("IV Read - Fatal error! The input file has a bad header."));
                return nullptr;
            }
            continue;
        }
        m_strFirstWord = nextWord();
        // The first word was only looked at, so the scan returns to the start of the line.
        m_nPos = 0;
        bool bStop = false;
        for (std::string w = nextWord(); !w.empty(); w = nextWord()) {
            if (w[0] == '#')
                break;
            const Step eStep = handleWord(w);
            // Set after handleWord(), which needs the word before this one when an opening bracket
            // arrives.
            m_strPrevious = w;
            if (eStep == Step::EndLine)
                break;
            // m_bHandedOver is still false here, so the destructor frees the partial tree.
            if (eStep == Step::Fail)
                return nullptr;
            if (eStep == Step::Stop) {
                bStop = true;
                break;
            }
        }
        if (bStop)
            break;
    }
    // Reached at the end of the text and after a stray closing bracket alike. Brackets still open
    // are accepted, and the root is null if no separator was found.
    m_bHandedOver = true;
    return m_pRoot;
}

} // namespace

int CPLIVParser::getEnumIVItemFromString(const QString& strWord)
{
    // Built once on first use, with the thread-safe initialisation of local statics, and only read
    // afterwards. The lookup is case-sensitive, so callers convert to upper case first.
    static const QHash<QString, int> kTable = [] {
        QHash<QString, int> t;
        for (int i = 0; i < 71; ++i)
            t.insert(QString::fromLatin1(kKeywords[i]), i + 1);
        return t;
    }();
    return kTable.value(strWord, -1);
}

int CPLIVParser::padCharacter(int* pPosition, int* pLength, char* pBuffer, int nSize)
{
    const int p = *pPosition;
    const int n = *pLength;
    // The result needs n + 2 characters and the NUL, so nSize must be at least n + 3. For "a{b"
    // with n = 3 that means 6 bytes.
    if (p < 0 || p >= nSize || n <= p || n + 2 >= nSize)
        return 1;
    // Moves n - p bytes over an overlapping range, hence memmove, and before the character itself
    // is written to p + 1. "a{b" with position 1 becomes "a { b", with position 2 and length 5.
    std::memmove(pBuffer + p + 3, pBuffer + p + 1, size_t(n - p)); // the rest and the NUL
    pBuffer[p + 1] = pBuffer[p];
    pBuffer[p] = ' ';
    pBuffer[p + 2] = ' ';
    *pPosition = p + 1;
    *pLength = n + 2;
    return 0;
}

C3DSeparatorNode* CPLIVParser::ivRead(const QString& strFileName, const QString& strText, bool* pbOverLimit)
{
    // The Reader lives for this call alone; its destructor runs after the limit flag has been
    // copied out.
    Reader oReader(strFileName);
    C3DSeparatorNode* pRoot = oReader.read(strText);
    if (pbOverLimit)
        *pbOverLimit = oReader.overLimit();
    return pRoot;
}

namespace {

// Lines of numbers written straight into the text's own memory: room for a line is made before
// it (growing the text by whole blocks), the unused rest cut off at the end.
class LineWriter {
public:
    // nLineRoom must cover the longest line that will be written, because the writing methods do
    // not check the space. Until the writer is destroyed, the array is larger than its content and
    // must not be changed by others.
    LineWriter(QByteArray& out, size_t nLineRoom)
        : m_out(out)
        , m_nLineRoom(nLineRoom)
        , m_nUsed(size_t(out.size()))
    {
    }
    // If line() was never called, m_pNext is null and the array keeps its original size.
    ~LineWriter() { m_out.resize(int(m_pNext ? size_t(m_pNext - m_out.constData()) : m_nUsed)); }
    LineWriter(const LineWriter&) = delete;
    LineWriter& operator=(const LineWriter&) = delete;

    /// Makes room for one more line; call before each.
    void line()
    {
        m_nUsed = size_t(m_pNext ? m_pNext - m_out.constData() : m_out.size());
        // Grows to at least double the used size, so long lists cause few reallocations. With
        // 1,000 bytes used and a room of 1,002 the new size is 65,128; with 100,000 used it is
        // 200,000.
        if (size_t(m_out.size()) - m_nUsed < m_nLineRoom)
            m_out.resize(int(std::max(2 * m_nUsed, m_nUsed + 64 * m_nLineRoom)));
        // Fetched again each time, since resize() may have moved the memory.
        m_pNext = m_out.data() + m_nUsed;
    }
    void text(const char* pszText, size_t nLength)
    {
        std::memcpy(m_pNext, pszText, nLength);
        m_pNext += nLength;
    }
    // As QString::asprintf("%f") writes it: six decimals, a tie rounded away from zero, no sign
    // on a negative zero, "nan" whatever the sign.
    void fixed(double dValue)
    {
        char* p = m_pNext;
        // Negative zero compares equal to zero and is replaced by the positive one. A tiny
        // negative value such as -1e-9 is not zero and still prints as "-0.000000".
        if (dValue == 0.0)
            dValue = 0.0;
        if (std::isnan(dValue)) {
            text("nan", 3);
            return;
        }
        // A double can lie exactly halfway at the sixth decimal only if it is a multiple of 1/128,
        // which this product shows by being whole. Infinite values and overflowing products take
        // the first branch as well.
        const double d128 = dValue * 128.0;
        if (!std::isfinite(d128) || std::floor(d128) != d128) {
            // More than seven binary fraction digits: never exactly halfway at the sixth decimal.
            m_pNext = std::to_chars(p, p + kNumberRoom, dValue, std::chars_format::fixed, 6).ptr;
            return;
        }
        // The value is exact in seven decimals; a final 5 is a tie.
        char* e = std::to_chars(p, p + kNumberRoom, dValue, std::chars_format::fixed, 7).ptr - 1;
        // The seventh decimal of a multiple of 1/128 is 0 or 5. A 0 is simply cut off, while a 5
        // must raise the digit before it: 0.0078125 becomes 0.007813, where to_chars with six
        // decimals would round to the even 0.007812.
        if (*e == '5') {
            char* q = e - 1;
            for (;;) {
                if (q < p || *q == '-') { // carried past the first digit
                    std::memmove(q + 2, q + 1, size_t(e - (q + 1)));
                    q[1] = '1';
                    ++e;
                    break;
                }
                if (*q == '.') {
                    --q;
                } else if (*q == '9') {
                    *q = '0';
                    --q;
                } else {
                    ++*q;
                    break;
                }
            }
        }
        m_pNext = e;
    }
    // Ten characters are enough for the largest 32-bit value, 4294967295.
    void number(uint32_t nValue) { m_pNext = std::to_chars(m_pNext, m_pNext + 10, nValue).ptr; }
    // "        x y z,\n" as "%f %f %f" writes it.
    void point(double x, double y, double z)
    {
        line();
        text("        ", 8);
        fixed(x);
        text(" ", 1);
        fixed(y);
        text(" ", 1);
        fixed(z);
        text(",\n", 2);
    }

    /// Room for one number: the widest double with six decimals and its sign.
    static constexpr size_t kNumberRoom = 330;
    // The 4 stands for the two blanks between the numbers and the ",\n" at the end, which makes
    // 1,002 bytes per line.
    static constexpr size_t kPointRoom = 8 + 3 * kNumberRoom + 4;

private:
    QByteArray& m_out;
    size_t m_nLineRoom;
    // Bytes of real content when the last line was begun; what lies behind is spare room.
    size_t m_nUsed;
    char* m_pNext = nullptr;
};

// Writes what is below pNode, not pNode itself. For a nested separator the calling level has
// already written the opening line, and the call ends with the closing brace.
void writeChildren(QByteArray& out, C3DSceneNode* pNode, bool bTop)
{
    if (bTop)
        out += "#Inventor V2.1 ascii\n\nSeparator {\n";
    QList<C3DSceneNode*> lstChildren;
    pNode->getChildrenNodes(lstChildren);
    for (C3DSceneNode* pChild : qAsConst(lstChildren)) {
        // The identifier decides which class the static_casts below assume, so it must match the
        // node's real type. Children with other identifiers are left out.
        const QString strId = pChild->getNodeID();
        if (strId == QLatin1String("Separator")) {
            out += "  Separator {\n";
            writeChildren(out, pChild, false);
        } else if (strId == QLatin1String("Info")) {
            out += "    Info {\n      string \"" + static_cast<C3DInfoNode*>(pChild)->m_strText.toLatin1() +
                   "\"\n    }\n";
        } else if (strId == QLatin1String("ShapeHints")) {
            out += "    ShapeHints {\n      vertexOrdering COUNTERCLOCKWISE\n    }\n";
        } else if (strId == QLatin1String("Transform")) {
            auto* pTransform = static_cast<C3DTransformNode*>(pChild);
            // An identity matrix changes nothing, so the node is omitted and does not come back
            // when the file is read.
            if (pTransform->isIdentity())
                continue;
            const double* m = pTransform->getTransformationMatrix();
            out += "    MatrixTransform {\n";
            out += QString::asprintf("      matrix %lf %lf %lf %lf\n", m[0], m[1], m[2], m[3]).toLatin1();
            // The sixteen values are written in rows of four, the order in which the reader fills
            // its cells.
            for (int r = 1; r < 4; ++r)
                out += QString::asprintf("               %lf %lf %lf %lf\n", m[4 * r], m[4 * r + 1], m[4 * r + 2],
                                         m[4 * r + 3])
                           .toLatin1();
            out += "    }\n";
        } else if (strId == QLatin1String("Coordinate3")) {
            std::vector<Coord3d> vecVertices;
            pChild->getVertices(vecVertices);
            out += "    Coordinate3 {\n      point [\n";
            {
                // The inner block matters: the writer's destructor cuts off the spare room, and
                // only then may the closing lines be appended.
                LineWriter lines(out, LineWriter::kPointRoom);
                for (const Coord3d& v : vecVertices)
                    lines.point(v.x, v.y, v.z);
            }
            out += "      ]\n    }\n";
        } else if (strId == QLatin1String("Material")) {
            std::vector<DiffColor> vecColors;
            pChild->getDiffuseColor(vecColors);
            out += "    Material {\n      diffuseColor [\n";
            {
                LineWriter lines(out, LineWriter::kPointRoom);
                for (const DiffColor& c : vecColors)
                    lines.point(double(c.red), double(c.green), double(c.blue));
            }
            out += "      ]\n    }\n";
            // A single colour applies to the whole shape; with several, the binding states that
            // they are chosen per vertex by index.
            if (vecColors.size() > 1)
                out += "    MaterialBinding {\n      value PER_VERTEX_INDEXED\n    }\n";
        } else if (strId == QLatin1String("IndexedFaceSet")) {
            std::vector<triangle> vecFaces;
            pChild->getFaces(vecFaces);
            out += "    IndexedFaceSet {\n      coordIndex [\n";
            {
                // Eight blanks, three numbers of up to ten digits, two ", " and the six characters
                // of ", -1,\n" make 48 bytes, which the longest line fills exactly.
                LineWriter lines(out, 8 + 3 * 10 + 4 + 6);
                for (const triangle& t : vecFaces) {
                    lines.line();
                    lines.text("        ", 8);
                    lines.number(t.v0);
                    lines.text(", ", 2);
                    lines.number(t.v1);
                    lines.text(", ", 2);
                    lines.number(t.v2);
                    lines.text(", -1,\n", 6);
                }
            }
            out += "      ]\n    }\n";
        }
    }
    out += bTop ? "}\n" : "  }\n";
}

} // namespace

bool CPLIVParser::ivWrite(FILE* pFile, C3DSceneNode* pNode, bool bTop)
{
    if (!pFile || !pNode)
        return false;
    QByteArray out;
    writeChildren(out, pNode, bTop);
    // The text is complete in memory before the first byte goes out. The flush brings errors of
    // the buffered stream to light before success is reported; the stream itself stays open for
    // the caller.
    const bool bWritten = std::fwrite(out.constData(), 1, size_t(out.size()), pFile) == size_t(out.size());
    return bWritten && std::fflush(pFile) == 0 && !std::ferror(pFile);
}
