/*
 * Writes an XML result file through a buffered save file, or loads one and looks up attribute
 * values in it. Written tags pass one gate and a stack of open element names; closing the last of
 * them marks the root as closed, and only then can close() commit the file. The element must
 * therefore be created, filled and closed in strict nesting order. On the reading side, path
 * lookups descend from the root while step-based lookups start at the reader's current element, so
 * the result of a walking call depends on the calls made before it.
 */
#include "hxcore/results/PLResultXMLWrapper.h"

#include "hxformats/xml/PLXMLWriter.h"
#include "hxtoolkit/log/CHXSLog.h"

#include <QDate>
#include <QIODevice>
#include <QLocale>
#include <QSaveFile>
#include <QTime>
#include <QVarLengthArray>

#include <cmath>

namespace {

constexpr long kLogError = 3;
// Buffer level that triggers a write, 65536 bytes. Half of it, 32768, is the size from which a
// block may bypass the buffer.
constexpr qint64 kFlushBytes = 64 * 1024;

// The nesting the mesh lookups expect: the SLA element under the root, the mesh element inside it,
// and in that the vertex and triangle blocks. Case does not matter, because these names are
// compared through sameName.
const QString kSlaData = QStringLiteral("HX3.0.SLA.Data");
const QString kMeshData = QStringLiteral("HX3.0.SLA.Mesh.Data");
const QString kVertexData = QStringLiteral("HX3.0.SLA.Mesh.Vertex.Data");
const QString kVertex = QStringLiteral("HX3.0.SLA.Mesh.Vertex");
const QString kTriangleData = QStringLiteral("HX3.0.SLA.Triangle.Data");
const QString kTriangle = QStringLiteral("HX3.0.SLA.Triangle.Data.Triangle");

// A null element matches no tag, so callers can pass the result of a step or sibling walk straight
// in without testing it first.
bool sameName(const QDomElement& oElement, const QString& strTag)
{
    return !oElement.isNull() && oElement.tagName().toLower() == strTag.toLower();
}

using Attributes = QList<QPair<QString, QString>>;

// Compares the lengths before appending, so a false result leaves lstOut as it was. Two names with
// three values fail here, whereas pairLists accepts a surplus of values. Nothing is logged.
template <typename T>
bool namesWithValues(const QStringList& lstNames, const std::vector<T>& vecValues, Attributes& lstOut)
{
    if (static_cast<size_t>(lstNames.size()) != vecValues.size())
        return false;
    for (int i = 0; i < lstNames.size(); ++i) {
        const T v = vecValues[static_cast<size_t>(i)];
        // Floating-point values take the numberText route so that a vector element reads the same
        // as a single float attribute: 0.1f widens to about 0.100000001 and still gives "0.1".
        // Integers are written in full.
        if constexpr (std::is_floating_point<T>::value)
            lstOut << qMakePair(lstNames.at(i), CPLResultXMLWrapper::numberText(v));
        else
            lstOut << qMakePair(lstNames.at(i), QString::number(v));
    }
    return true;
}

} // namespace

/// Collects what the writer streams and hands it to the save file in blocks of 64 KiB, so that a
/// large file costs few writes and memory stays bounded. A failed write of the file fails the
/// device, which the writer's stream then reports.
class CPLResultXMLWrapper::BufferedDevice : public QIODevice {
public:
    // The target is borrowed, not owned, and has to stay alive as long as this device is written
    // or flushed. There is no flush on destruction: whatever is still in m_oBuffer is lost unless
    // flushAll() was called.
    explicit BufferedDevice(QIODevice* pTarget)
        : m_pTarget(pTarget)
    {
        // QIODevice needs no buffer of its own here, since m_oBuffer does that work.
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    // Empties the buffer whether or not the write succeeds, so memory does not grow after a
    // failure. With nothing buffered it simply reports whether an earlier write failed.
    bool flushAll()
    {
        if (m_oBuffer.isEmpty())
            return !m_bFailed;
        // A short write counts as a failure, and so does a target that was never opened. After the
        // first failure the target is not written again, which keeps a gap from being followed by
        // later bytes.
        if (!m_bFailed && (!m_pTarget->isOpen() || m_pTarget->write(m_oBuffer) != m_oBuffer.size()))
            m_bFailed = true;
        m_oBuffer.clear();
        return !m_bFailed;
    }
    bool failed() const { return m_bFailed; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    // Returning the full length means the bytes were accepted, not that they reached the target.
    // Those still in the buffer can fail later, which is why close() has to ask flushAll() for the
    // final verdict.
    qint64 writeData(const char* pData, qint64 nLength) override
    {
        if (m_bFailed)
            return -1;
        // The direct path is open only while the buffer is empty; otherwise the block would
        // overtake bytes that came before it. A block of 40000 bytes goes straight through an
        // empty buffer, but behind 10 buffered bytes it is appended and 40010 bytes wait.
        if (m_oBuffer.isEmpty() && nLength >= kFlushBytes / 2) {
            // A large block (the writer hands over blocks of nearly half a megabyte) goes on
            // without a copy.
            if (!m_pTarget->isOpen() || m_pTarget->write(pData, nLength) != nLength) {
                m_bFailed = true;
                return -1;
            }
            return nLength;
        }
        m_oBuffer.append(pData, static_cast<int>(nLength));
        // The whole buffer goes out at once, not just 64 KiB of it: 60000 buffered bytes plus a
        // block of 10000 make one write of 70000.
        if (m_oBuffer.size() >= kFlushBytes && !flushAll())
            return -1;
        return nLength;
    }

private:
    QIODevice* m_pTarget;
    QByteArray m_oBuffer;
    // Stays set for the life of the device, so one failed write is still visible at the end.
    bool m_bFailed = false;
};

CPLResultXMLWrapper::CPLResultXMLWrapper() = default;

CPLResultXMLWrapper::~CPLResultXMLWrapper()
{
    // Ends a file the caller did not close. Nobody receives the result here, so a failure shows up
    // only in the log; after an explicit close() or without a created file this does nothing.
    close();
}

// Shared by the float and double overloads so that all of them format alike.
QString CPLResultXMLWrapper::numberText(double dValue)
{
    // As "%g" writes it, in the C locale whatever the user's locale; Qt drops the sign of a
    // negative zero, which "%g" keeps.
    if (dValue == 0.0 && std::signbit(dValue))
        return QStringLiteral("-0");
    // Large magnitudes switch to exponent form and digits past the sixth are rounded away:
    // 1234567.0 becomes "1.23457e+06". A value read back can therefore differ from the one
    // written.
    return QString::number(dValue, 'g', 6);
}

bool CPLResultXMLWrapper::createXMLFile(const QString& strPath, const QString& strVersion, bool bOlderForm)
{
    m_strPath = strPath;
    // The save file collects the output in a temporary file and replaces the target only on
    // commit, which is what lets close() keep the previous file.
    m_pFile = std::make_unique<QSaveFile>(strPath);
    // A failed open does not stop the setup. The writer is created all the same and takes tags,
    // the device fails once it tries to pass bytes on, and close() logs that the file was not
    // written.
    m_bFileOpened = m_pFile->open(QIODevice::WriteOnly);
    m_pDevice = std::make_unique<BufferedDevice>(m_pFile.get());
    delete m_pWriter;
    m_pWriter = new CPLXMLWriter(m_pDevice.get(), nullptr);
    m_pWriter->setNewLineAfterTags(true);
    // These flags must be cleared before the root tag is written below, because canWrite() refuses
    // a closed container and treats a closed root as an error. The reset also lets one object
    // write another file after close().
    m_bClosed = m_bCommitted = m_bRootClosed = m_bWriteFailed = false;
    m_lstOpenTags.clear();

    m_pWriter->writeRaw(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    m_pWriter->newLine();
    // The caller has to close the root with exactly this text; closeOpenTag compares
    // case-sensitively.
    m_strRootTag = bOlderForm ? QStringLiteral("HX.Analysis.Data") : QStringLiteral("HX3.0.Analysis.Data");
    m_pWriter->writeRaw(QStringLiteral("<!DOCTYPE %1>").arg(m_strRootTag));
    // The date and time follow the system locale, unlike the numbers, so their text differs
    // between machines and has no fixed format to parse.
    const QLocale oLocale = QLocale::system();
    const QString strDateTime = oLocale.toString(QDate::currentDate(), QLocale::ShortFormat) + QStringLiteral(", ")
                                + oLocale.toString(QTime::currentTime(), QLocale::ShortFormat);
    m_pWriter->newLine();
    // Opening the root puts it at the bottom of m_lstOpenTags. The list becomes empty again only
    // when the root itself is closed.
    writeTag(m_strRootTag,
             {qMakePair(QStringLiteral("Version"), strVersion), qMakePair(QStringLiteral("Date.Time"), strDateTime)},
             true);
    return m_bFileOpened;
}

// Hands the writer pointers to the strings in lstAttributes instead of copies. They stay valid
// because the list outlives the call. Up to eight attributes need no heap allocation for the
// pointer arrays.
bool CPLResultXMLWrapper::writeTag(const QString& strTag, const Attributes& lstAttributes, bool bOpen)
{
    QVarLengthArray<const QString*, 8> names, values;
    for (const auto& a : lstAttributes) {
        names.append(&a.first);
        values.append(&a.second);
    }
    return writeTag(strTag, names.constData(), values.constData(), names.size(), bOpen);
}

// Gate for every element written through this class. Without a writer, or after close(), a write
// is dropped quietly; after the root was closed it also spoils the file.
bool CPLResultXMLWrapper::canWrite()
{
    if (!m_pWriter || m_bClosed)
        return false;
    // Setting the flag makes close() discard the whole file, even though the extra element itself
    // is not written.
    if (m_bRootClosed) {
        // Nothing may follow the root element.
        m_bWriteFailed = true;
        return false;
    }
    return true;
}

// True means the tag was handed to the writer. Errors of the stream or the disk are not reported
// here but collected by close().
bool CPLResultXMLWrapper::writeTag(const QString& strTag, const QString* const* ppNames,
                                   const QString* const* ppValues, int nCount, bool bOpen)
{
    if (!canWrite())
        return false;
    m_pWriter->writeTag(strTag, ppNames, ppValues, nCount, bOpen);
    // Only elements left open are recorded. An atom tag is complete in itself and must not be
    // followed by closeOpenTag.
    if (bOpen)
        m_lstOpenTags.append(strTag);
    return true;
}

void CPLResultXMLWrapper::writeOpenTag(const QString& strTag)
{
    writeTag(strTag, {}, true);
}

void CPLResultXMLWrapper::writeOpenTag(const QString& strTag, const QString& strName, const QString& strValue)
{
    writeTag(strTag, {qMakePair(strName, strValue)}, true);
}

void CPLResultXMLWrapper::writeOpenTag(const QString& strTag, const QString& strName, int nValue)
{
    writeTag(strTag, {qMakePair(strName, QString::number(nValue))}, true);
}

void CPLResultXMLWrapper::writeOpenTag(const QString& strTag, const QString& strName, unsigned long nValue)
{
    writeTag(strTag, {qMakePair(strName, QString::number(nValue))}, true);
}

// Widening a float to double is exact, and six digits hide the extra binary digits: 0.1f is
// written as "0.1".
void CPLResultXMLWrapper::writeOpenTag(const QString& strTag, const QString& strName, float fValue)
{
    writeTag(strTag, {qMakePair(strName, numberText(static_cast<double>(fValue)))}, true);
}

void CPLResultXMLWrapper::writeOpenTag(const QString& strTag, const QString& strName, double dValue)
{
    writeTag(strTag, {qMakePair(strName, numberText(dValue))}, true);
}

namespace {
// Surplus values are ignored: two names with three values give two pairs from the first two. With
// too few values lstOut is not touched.
bool pairLists(const QStringList& lstNames, const QStringList& lstValues, const QString& strTag, Attributes& lstOut)
{
    if (lstValues.size() < lstNames.size()) {
        postLogEntry(QStringLiteral("XML element %1: fewer values than attribute names; nothing written.").arg(strTag),
                     kLogError);
        return false;
    }
    for (int i = 0; i < lstNames.size(); ++i)
        lstOut << qMakePair(lstNames.at(i), lstValues.at(i));
    return true;
}
} // namespace

// When the lists do not fit, the element is not opened and not recorded. A closeOpenTag for it
// then normally meets its parent's name instead, counts as a nesting error and makes close() drop
// the file.
void CPLResultXMLWrapper::writeOpenTag(const QString& strTag, QStringList& lstNames, QStringList& lstValues)
{
    Attributes lst;
    if (pairLists(lstNames, lstValues, strTag, lst))
        writeTag(strTag, lst, true);
}

// The lengths must be equal here, surplus values included. A mismatch writes nothing and leaves no
// log entry, and as with the string lists the element is then not open.
void CPLResultXMLWrapper::writeOpenTag(const QString& strTag, QStringList& lstNames, std::vector<int>& vecValues)
{
    Attributes lst;
    if (namesWithValues(lstNames, vecValues, lst))
        writeTag(strTag, lst, true);
}

void CPLResultXMLWrapper::writeOpenTag(const QString& strTag, QStringList& lstNames, std::vector<float>& vecValues)
{
    Attributes lst;
    if (namesWithValues(lstNames, vecValues, lst))
        writeTag(strTag, lst, true);
}

void CPLResultXMLWrapper::writeOpenTag(const QString& strTag, QStringList& lstNames,
                                       std::vector<unsigned long>& vecValues)
{
    Attributes lst;
    if (namesWithValues(lstNames, vecValues, lst))
        writeTag(strTag, lst, true);
}

// Pops the element opened last and notices when that was the root. With root and A open, closing A
// leaves the root, and closing the root empties the list and sets m_bRootClosed. Closing the root
// while A is open sets m_bWriteFailed and leaves the list alone. The comparison is case-sensitive,
// unlike the lookups when reading.
void CPLResultXMLWrapper::closeOpenTag(const QString& strTag)
{
    if (!m_pWriter || m_bClosed)
        return;
    // The tag must close the element opened last; anything else leaves an unreadable file.
    if (m_bRootClosed || m_lstOpenTags.isEmpty() || m_lstOpenTags.last() != strTag)
        m_bWriteFailed = true;
    else
        m_lstOpenTags.removeLast();
    // The closing tag goes to the writer even after a nesting error; the output is then no longer
    // meant to be kept.
    m_pWriter->writeCloseTag(strTag);
    // After any nesting error the root never counts as closed, so later correct closing tags
    // cannot make the file acceptable again.
    if (!m_bWriteFailed && m_lstOpenTags.isEmpty())
        m_bRootClosed = true;
}

void CPLResultXMLWrapper::writeAtomTag(const QString& strTag, const QString& strName, const QString& strValue)
{
    writeTag(strTag, {qMakePair(strName, strValue)}, false);
}

void CPLResultXMLWrapper::writeAtomTag(const QString& strTag, const QString& strName, int nValue)
{
    writeTag(strTag, {qMakePair(strName, QString::number(nValue))}, false);
}

void CPLResultXMLWrapper::writeAtomTag(const QString& strTag, const QString& strName, float fValue)
{
    writeTag(strTag, {qMakePair(strName, numberText(static_cast<double>(fValue)))}, false);
}

void CPLResultXMLWrapper::writeAtomTag(const QString& strTag, const QString& strName, double dValue)
{
    writeTag(strTag, {qMakePair(strName, numberText(dValue))}, false);
}

// Takes untyped memory because the float and unsigned int overloads differ only in type; nCount is
// a number of 4-byte words, not of bytes. The same gate as for other tags applies, and nothing is
// recorded as open.
void CPLResultXMLWrapper::writeHexWords(const QString& strTag, const QString& strName, const void* pWords,
                                        std::size_t nCount)
{
    if (canWrite())
        m_pWriter->writeHexWordsTag(strTag, strName, pWords, nCount);
}

void CPLResultXMLWrapper::writeHexAtomTag(const QString& strTag, const QString& strName, const float* pValues,
                                          std::size_t nCount)
{
    // The hexadecimal form uses 8 characters per value, which holds only for 4-byte types. A
    // platform with another size has to fail at compile time.
    static_assert(sizeof(float) == 4, "32-bit values");
    // A null pointer is passed on with a count of 0, whatever nCount says, so no word is read
    // through it.
    writeHexWords(strTag, strName, pValues, pValues ? nCount : 0);
}

void CPLResultXMLWrapper::writeHexAtomTag(const QString& strTag, const QString& strName, const unsigned int* pValues,
                                          std::size_t nCount)
{
    static_assert(sizeof(unsigned int) == 4, "32-bit values");
    writeHexWords(strTag, strName, pValues, pValues ? nCount : 0);
}

void CPLResultXMLWrapper::writeAtomTag(const QString& strTag, QStringList& lstNames, QStringList& lstValues)
{
    // The element of every mesh vertex and triangle: written straight from the two lists.
    if (lstValues.size() < lstNames.size()) {
        // This list is only a place for pairLists to write to; with too few values it stays empty
        // and is dropped.
        Attributes lst;
        pairLists(lstNames, lstValues, strTag, lst); // logs the mismatch
        return;
    }
    // The arrays hold addresses inside the caller's lists. at() returns a const reference and does
    // not detach the list, so the addresses stay good until writeTag returns. The loop runs over
    // the names, so surplus values are ignored.
    QVarLengthArray<const QString*, 8> names, values;
    for (int i = 0; i < lstNames.size(); ++i) {
        names.append(&lstNames.at(i));
        values.append(&lstValues.at(i));
    }
    writeTag(strTag, names.constData(), values.constData(), names.size(), false);
}

// Decides once whether the new file replaces the old one. The order is fixed: read the writer's
// error state, release the writer, flush the device, then commit or cancel. Before createXMLFile
// the answer is false.
bool CPLResultXMLWrapper::close()
{
    if (m_bClosed || !m_pWriter)
        return m_bCommitted;
    m_bClosed = true;
    // Releasing the writer ends an unfinished last line and hands over what the stream holds.
    const bool bStreamFailed = m_pWriter->hasWriteError();
    delete m_pWriter;
    m_pWriter = nullptr;
    // Must follow the deletion of the writer, whose last bytes arrive only then. As the device
    // remembers failures, this result also covers every earlier write to the file.
    const bool bFlushed = m_pDevice->flushAll();
    // All conditions must hold. If the caller merely forgets to close the root, m_bRootClosed is
    // false and the file is dropped although every byte was written without error.
    if (m_bFileOpened && m_bRootClosed && !m_bWriteFailed && !bStreamFailed && bFlushed) {
        m_bCommitted = m_pFile->commit();
        if (!m_bCommitted)
            postLogEntry(QStringLiteral("Unable to write the result file %1.").arg(m_strPath), kLogError);
    } else {
        // A file that was never opened has nothing to cancel, but the failure is logged in both
        // cases.
        if (m_bFileOpened)
            m_pFile->cancelWriting();
        postLogEntry(QStringLiteral("The result file %1 was not written completely; the previous file is kept.")
                         .arg(m_strPath),
                     kLogError);
        m_bCommitted = false;
    }
    return m_bCommitted;
}

// ---- Reading -------------------------------------------------------------------------------------

bool CPLResultXMLWrapper::loadXMLFile(const QString& strPath)
{
    m_strPath = strPath;
    // m_bLoaded guards the lookups that start from the root as well as step(), so after a failed
    // load they find nothing.
    m_bLoaded = m_oReader.createXMLDocumentFormFile(strPath);
    m_oReader.setRootElement();
    if (!m_bLoaded) {
        // No cursor may point into a document that was replaced.
        m_oReader.setCurrentNode(QDomNode());
        m_oReader.setCurrentElement(QDomElement());
    }
    return m_bLoaded;
}

QString CPLResultXMLWrapper::getVersion()
{
    // A document that is not loaded yields an empty string here and so takes the same "1.0"
    // default as a missing version.
    const QString strVersion = m_bLoaded ? m_oReader.getRootElement().attribute(QStringLiteral("Version")) : QString();
    return strVersion.isEmpty() ? QStringLiteral("1.0") : strVersion;
}

QString CPLResultXMLWrapper::attribute(const QDomElement& oElement, const QString& strName)
{
    return m_oReader.getAttributeValue(oElement, strName);
}

// The text must be a whole unsigned number: "12" is accepted, "-3", "12.5" and an empty text are
// not. pnCount may be null when only the validity matters.
bool CPLResultXMLWrapper::countOf(const QDomElement& oElement, const QString& strName, unsigned int* pnCount)
{
    bool bNumber = false;
    const unsigned int nCount = attribute(oElement, strName).toUInt(&bNumber);
    if (!bNumber)
        return false;
    if (pnCount)
        *pnCount = nCount;
    return true;
}

// Adds exactly one entry per name, in the order of the names, behind what the list already holds.
// With 2 entries present and 3 names, the new values stand at 2 to 4. Callers reusing a list in a
// loop must clear it or count on this offset.
void CPLResultXMLWrapper::appendValues(const QDomElement& oElement, const QStringList& lstNames,
                                       QStringList& lstValues)
{
    for (const QString& strName : lstNames)
        lstValues << attribute(oElement, strName);
}

// Visits at most the element's child count of children from the first, landing on elements only,
// for the first one named \a strTag. The cursor follows every element visited.
bool CPLResultXMLWrapper::findChild(QDomElement oParent, const QString& strTag, QDomElement& oFound)
{
    const int n = m_oReader.getChildElementCount(oParent);
    if (n < 1)
        return false;
    QDomNode oNode = oParent.firstChild();
    for (int i = 0; i < n && !oNode.isNull(); ++i, oNode = oNode.nextSibling()) {
        if (!oNode.isElement())
            continue;
        const QDomElement oElement = oNode.toElement();
        // The cursor moves before the name is compared, so a search that fails leaves it on the
        // last element visited. A walking read after a failed path lookup does not start where it
        // stood before.
        m_oReader.setCurrentNode(oNode);
        m_oReader.setCurrentElement(oElement);
        if (sameName(oElement, strTag)) {
            oFound = oElement;
            return true;
        }
    }
    return false;
}

// The loaded check comes first, so without a document the reader's root is not asked for.
bool CPLResultXMLWrapper::findRootChild(const QString& strTag, QDomElement& oFound)
{
    return m_bLoaded && findChild(m_oReader.getRootElement(), strTag, oFound);
}

// Searches only inside the first strTag1 element. If that one lacks strTag2, a later strTag1
// sibling that has it is not tried.
bool CPLResultXMLWrapper::findSecond(const QString& strTag1, const QString& strTag2, QDomElement& oFound)
{
    QDomElement oFirst;
    return findRootChild(strTag1, oFirst) && findChild(oFirst, strTag2, oFound);
}

// nIndex counts children of any name, and the name is checked only at the end. With children A, B,
// A and strTag3 "A", index 1 fails and index 2 gives the second A. Every call starts again at the
// root, so for long lists stepping from sibling to sibling is cheaper.
bool CPLResultXMLWrapper::findThird(const QString& strTag1, const QString& strTag2, const QString& strTag3,
                                    int nIndex, QDomElement& oFound)
{
    QDomElement oSecond;
    if (!findSecond(strTag1, strTag2, oSecond) || nIndex < 0)
        return false;
    QDomElement oChild = m_oReader.getFirstChild(oSecond);
    // Stops early when the children run out; the null element then fails the name check below.
    for (int i = 0; i < nIndex && !oChild.isNull(); ++i)
        oChild = m_oReader.getNextSiblingElement(oChild);
    if (!sameName(oChild, strTag3))
        return false;
    oFound = oChild;
    return true;
}

// The null element returned for a missing document or a negative step fails the callers' name
// check, so they need no test of their own. Callers compare the name after the step, and a
// mismatch does not take the step back.
QDomElement CPLResultXMLWrapper::step(int nStep)
{
    if (!m_bLoaded || nStep < 0)
        return QDomElement();
    const QDomElement oCurrent = m_oReader.getCurrentElement();
    return nStep == 0 ? m_oReader.getFirstChild(oCurrent) : m_oReader.getNextSiblingElement(oCurrent);
}

// Body shared by the lookups: FIND must set oElement and yield whether it fits, and CONVERT runs
// only then, which keeps outputs unchanged on failure. It declares oElement and ends in a return,
// so it can stand only once and last in a function. A comma outside parentheses would split an
// argument, hence the extra parentheses around FIND expressions that step and compare.
#define HX_READ_ONE(FIND, CONVERT)                                                                                     \
    QDomElement oElement;                                                                                              \
    if (!(FIND))                                                                                                       \
        return false;                                                                                                  \
    CONVERT;                                                                                                           \
    return true

bool CPLResultXMLWrapper::Read1stTagKeyValues(const QString& strTag, const QString& strName, QString& strValue)
{
    HX_READ_ONE(findRootChild(strTag, oElement), strValue = attribute(oElement, strName));
}

// True means that the element was found, not that the text was a number: toInt() gives 0 for text
// such as "12.5" or "abc". The other numeric overloads convert without a check in the same way.
bool CPLResultXMLWrapper::Read1stTagKeyValues(const QString& strTag, const QString& strName, int& nValue)
{
    HX_READ_ONE(findRootChild(strTag, oElement), nValue = attribute(oElement, strName).toInt());
}

bool CPLResultXMLWrapper::Read1stTagKeyValues(const QString& strTag, const QString& strName, float& fValue)
{
    HX_READ_ONE(findRootChild(strTag, oElement), fValue = attribute(oElement, strName).toFloat());
}

bool CPLResultXMLWrapper::Read1stTagKeyValues(const QString& strTag, const QString& strName, double& dValue)
{
    HX_READ_ONE(findRootChild(strTag, oElement), dValue = attribute(oElement, strName).toDouble());
}

bool CPLResultXMLWrapper::Read1stTagKeyValues(const QString& strTag, QStringList& lstNames, QStringList& lstValues)
{
    HX_READ_ONE(findRootChild(strTag, oElement), appendValues(oElement, lstNames, lstValues));
}

bool CPLResultXMLWrapper::Read1stTagKeyValues(const QString& strTag, QStringList& lstNames,
                                              std::vector<int>& vecValues)
{
    // A vector too short for the names would be written past its end.
    if (vecValues.size() < static_cast<size_t>(lstNames.size()))
        return false;
    // Only the first lstNames.size() entries are set. With two names and a vector of three, the
    // third entry keeps its value.
    HX_READ_ONE(findRootChild(strTag, oElement), for (int i = 0; i < lstNames.size(); ++i) vecValues[size_t(i)] =
                                                     attribute(oElement, lstNames.at(i)).toInt());
}

bool CPLResultXMLWrapper::Read1stTagKeyValues(const QString& strTag, QStringList& lstNames,
                                              std::vector<float>& vecValues)
{
    // Tested before the lookup, so a vector that is too short fails without moving the cursor.
    if (vecValues.size() < static_cast<size_t>(lstNames.size()))
        return false;
    HX_READ_ONE(findRootChild(strTag, oElement), for (int i = 0; i < lstNames.size(); ++i) vecValues[size_t(i)] =
                                                     attribute(oElement, lstNames.at(i)).toFloat());
}

bool CPLResultXMLWrapper::Read2ndTagKeyValues(const QString& strTag1, const QString& strTag2, const QString& strName,
                                              QString& strValue)
{
    HX_READ_ONE(findSecond(strTag1, strTag2, oElement), strValue = attribute(oElement, strName));
}

bool CPLResultXMLWrapper::Read2ndTagKeyValues(const QString& strTag1, const QString& strTag2, const QString& strName,
                                              int& nValue)
{
    HX_READ_ONE(findSecond(strTag1, strTag2, oElement), nValue = attribute(oElement, strName).toInt());
}

bool CPLResultXMLWrapper::Read2ndTagKeyValues(const QString& strTag1, const QString& strTag2, const QString& strName,
                                              float& fValue)
{
    HX_READ_ONE(findSecond(strTag1, strTag2, oElement), fValue = attribute(oElement, strName).toFloat());
}

bool CPLResultXMLWrapper::Read2ndTagKeyValues(const QString& strTag1, const QString& strTag2, const QString& strName,
                                              double& dValue)
{
    HX_READ_ONE(findSecond(strTag1, strTag2, oElement), dValue = attribute(oElement, strName).toDouble());
}

bool CPLResultXMLWrapper::Read2ndTagKeyValues(const QString& strTag1, const QString& strTag2, QStringList& lstNames,
                                              QStringList& lstValues)
{
    HX_READ_ONE(findSecond(strTag1, strTag2, oElement), appendValues(oElement, lstNames, lstValues));
}

bool CPLResultXMLWrapper::Read2ndTagKeyValues(const QString& strTag1, const QString& strTag2, QStringList& lstNames,
                                              std::vector<int>& vecValues)
{
    // Same rule as for the first-level lists: the caller sizes the vector beforehand, and longer
    // vectors keep their tail.
    if (vecValues.size() < static_cast<size_t>(lstNames.size()))
        return false;
    HX_READ_ONE(findSecond(strTag1, strTag2, oElement),
                for (int i = 0; i < lstNames.size(); ++i) vecValues[size_t(i)] =
                    attribute(oElement, lstNames.at(i)).toInt());
}

bool CPLResultXMLWrapper::Read2ndTagKeyValues(const QString& strTag1, const QString& strTag2, QStringList& lstNames,
                                              std::vector<float>& vecValues)
{
    if (vecValues.size() < static_cast<size_t>(lstNames.size()))
        return false;
    HX_READ_ONE(findSecond(strTag1, strTag2, oElement),
                for (int i = 0; i < lstNames.size(); ++i) vecValues[size_t(i)] =
                    attribute(oElement, lstNames.at(i)).toFloat());
}

bool CPLResultXMLWrapper::Read3rdTagKeyValues(const QString& strTag1, const QString& strTag2, const QString& strTag3,
                                              const QString& strName, QString& strValue, int nIndex)
{
    HX_READ_ONE(findThird(strTag1, strTag2, strTag3, nIndex, oElement), strValue = attribute(oElement, strName));
}

bool CPLResultXMLWrapper::Read3rdTagKeyValues(const QString& strTag1, const QString& strTag2, const QString& strTag3,
                                              const QString& strName, float& fValue, int nIndex)
{
    HX_READ_ONE(findThird(strTag1, strTag2, strTag3, nIndex, oElement),
                fValue = attribute(oElement, strName).toFloat());
}

bool CPLResultXMLWrapper::Read3rdTagKeyValues(const QString& strTag1, const QString& strTag2, const QString& strTag3,
                                              QStringList& lstNames, QStringList& lstValues, int nIndex)
{
    HX_READ_ONE(findThird(strTag1, strTag2, strTag3, nIndex, oElement), appendValues(oElement, lstNames, lstValues));
}

// The current element must already be named strCurrentTag; if not, the call fails before any step
// is taken.
bool CPLResultXMLWrapper::ReadNextKeyValues(const QString& strCurrentTag, const QString& strNextTag,
                                            const QString& strName, QString& strValue)
{
    if (!m_bLoaded || !sameName(m_oReader.getCurrentElement(), strCurrentTag))
        return false;
    // The comma expression first stores the sibling in oElement and then tests its name, so the
    // conversion works on the element that was checked.
    HX_READ_ONE((oElement = step(1), sameName(oElement, strNextTag)), strValue = attribute(oElement, strName));
}

// Like ReadNextKeyValues, but goes down to the first child instead of on to the next sibling.
bool CPLResultXMLWrapper::ReadCurrentKeyValues(const QString& strCurrentTag, const QString& strChildTag,
                                               const QString& strName, QString& strValue)
{
    if (!m_bLoaded || !sameName(m_oReader.getCurrentElement(), strCurrentTag))
        return false;
    HX_READ_ONE((oElement = step(0), sameName(oElement, strChildTag)), strValue = attribute(oElement, strName));
}

// Does not check which element is current, so it relies on the preceding call having left the
// cursor on the parent.
bool CPLResultXMLWrapper::ReadCurrentKeyValues(const QString& strChildTag, const QString& strName, QString& strValue)
{
    HX_READ_ONE((oElement = step(0), sameName(oElement, strChildTag)), strValue = attribute(oElement, strName));
}

// Meant for walking a list of siblings: for three children the steps are 0, 1, 1, and a further 1
// finds no element and returns false, which ends a loop.
bool CPLResultXMLWrapper::ReadCurrentKeyValues(int nStep, const QString& strTag, const QString& strName,
                                               QString& strValue)
{
    HX_READ_ONE((oElement = step(nStep), sameName(oElement, strTag)), strValue = attribute(oElement, strName));
}

bool CPLResultXMLWrapper::ReadCurrentKeyValues(int nStep, const QString& strTag, const QString& strName,
                                               float& fValue)
{
    HX_READ_ONE((oElement = step(nStep), sameName(oElement, strTag)),
                fValue = attribute(oElement, strName).toFloat());
}

bool CPLResultXMLWrapper::ReadCurrentKeyText(int nStep, const QString& strTag, const QString& strName,
                                             CPLAttributeText& oText)
{
    HX_READ_ONE((oElement = step(nStep), sameName(oElement, strTag)), oText = m_oReader.getAttributeText(oElement, strName));
}

bool CPLResultXMLWrapper::ReadCurrentKeyValues(int nStep, const QString& strTag, QStringList& lstNames,
                                               QStringList& lstValues)
{
    HX_READ_ONE((oElement = step(nStep), sameName(oElement, strTag)), appendValues(oElement, lstNames, lstValues));
}

// Unlike the path lookups, this sizes the vector itself, so any size may be passed in and old
// content is replaced. The assignment is part of the conversion step, so a failed lookup leaves
// the vector alone.
bool CPLResultXMLWrapper::ReadCurrentKeyValues(int nStep, const QString& strTag, QStringList& lstNames,
                                               std::vector<int>& vecValues)
{
    HX_READ_ONE((oElement = step(nStep), sameName(oElement, strTag)),
                vecValues.assign(static_cast<size_t>(lstNames.size()), 0);
                for (int i = 0; i < lstNames.size(); ++i) vecValues[size_t(i)] =
                    attribute(oElement, lstNames.at(i)).toInt());
}

// For elements whose name the caller does not know: the name is returned instead of compared.
// strAttribute is only read. If there is no element, strName becomes empty, nValue becomes 0 and
// the result is false.
bool CPLResultXMLWrapper::ReadCurrentName_Properity(int nStep, QString& strName, QString& strAttribute, int& nValue)
{
    // step() would refuse a negative value as well, but returning here leaves strName and nValue
    // as they were.
    if (nStep < 0)
        return false;
    const QDomElement oElement = step(nStep);
    strName = oElement.tagName();
    nValue = oElement.isNull() ? 0 : attribute(oElement, strAttribute).toInt();
    return !strName.isEmpty();
}

bool CPLResultXMLWrapper::ReadCurrentName_Properity(int nStep, QString& strName, QString& strAttribute,
                                                    QString& strValue)
{
    if (nStep < 0)
        return false;
    const QDomElement oElement = step(nStep);
    strName = oElement.tagName();
    strValue = oElement.isNull() ? QString() : attribute(oElement, strAttribute);
    return !strName.isEmpty();
}

bool CPLResultXMLWrapper::ReadCurrentName_Properity(int nStep, QString& strName, QStringList& lstNames,
                                                    QStringList& lstValues)
{
    if (nStep < 0)
        return false;
    const QDomElement oElement = step(nStep);
    strName = oElement.tagName();
    // With no element the name has already been emptied, while lstValues gains no entries.
    if (strName.isEmpty())
        return false;
    appendValues(oElement, lstNames, lstValues);
    return true;
}

// Only the outer element is tied to a position; the mesh element may be any child of it, and the
// first match is taken.
bool CPLResultXMLWrapper::findMeshData(QDomElement& oMesh)
{
    if (!m_bLoaded)
        return false;
    // The mesh must be the root's first child.
    const QDomElement oSla = m_oReader.getFirstChild(m_oReader.getRootElement());
    return sameName(oSla, kSlaData) && findChild(oSla, kMeshData, oMesh);
}

// The vertex block has to be the first child of the mesh element. The number comes from its
// attribute, not from counting children, so a loop over the vertices should still heed the result
// of each getvertexValues call.
bool CPLResultXMLWrapper::getVertexCount(unsigned int* pnCount)
{
    QDomElement oMesh;
    if (!findMeshData(oMesh))
        return false;
    const QDomElement oElement = m_oReader.getFirstChild(oMesh);
    return sameName(oElement, kVertexData) && countOf(oElement, QStringLiteral("No.of.Vertices"), pnCount);
}

bool CPLResultXMLWrapper::getTriangleCount(unsigned int* pnCount)
{
    QDomElement oMesh;
    if (!findMeshData(oMesh))
        return false;
    // The triangle block is taken from the other end of the mesh element, as its last child, so
    // blocks between the two do not disturb either count.
    const QDomElement oElement = m_oReader.getLastChild(oMesh);
    return sameName(oElement, kTriangleData) && countOf(oElement, QStringLiteral("No.of.Triangles"), pnCount);
}

// Any of the three pointers may be null to skip that coordinate. Step 0 enters the block the
// cursor stands on, and 1 moves on from vertex to vertex.
bool CPLResultXMLWrapper::getvertexValues(double* pdX, double* pdY, double* pdZ, int nStep)
{
    HX_READ_ONE((oElement = step(nStep), sameName(oElement, kVertex)), {
        if (pdX)
            *pdX = attribute(oElement, QStringLiteral("x")).toDouble();
        if (pdY)
            *pdY = attribute(oElement, QStringLiteral("y")).toDouble();
        if (pdZ)
            *pdZ = attribute(oElement, QStringLiteral("z")).toDouble();
    });
}

// Walks like getvertexValues and also accepts null pointers. Text that is not an integer is
// delivered as 0, with the result still true.
bool CPLResultXMLWrapper::getTriangleVertices(int* pnFirst, int* pnSecond, int* pnThird, int nStep)
{
    HX_READ_ONE((oElement = step(nStep), sameName(oElement, kTriangle)), {
        if (pnFirst)
            *pnFirst = attribute(oElement, QStringLiteral("Vertex1")).toInt();
        if (pnSecond)
            *pnSecond = attribute(oElement, QStringLiteral("Vertex2")).toInt();
        if (pnThird)
            *pnThird = attribute(oElement, QStringLiteral("Vertex3")).toInt();
    });
}

// The element name comes from the caller, and the four outputs are set together or not at all.
// Steps are reduced to 0 or 1 first, so -1, which fails in getvertexValues, moves on to the next
// sibling here.
bool CPLResultXMLWrapper::getVolumeData(QString strVoxelTag, double& dX, double& dY, double& dZ, double& dIntensity,
                                        int nStep)
{
    if (!m_bLoaded)
        return false;
    // Every step other than 0, negative ones included, moves to the next sibling.
    HX_READ_ONE((oElement = step(nStep == 0 ? 0 : 1), sameName(oElement, strVoxelTag)), {
        dX = attribute(oElement, QStringLiteral("X")).toDouble();
        dY = attribute(oElement, QStringLiteral("Y")).toDouble();
        dZ = attribute(oElement, QStringLiteral("Z")).toDouble();
        dIntensity = attribute(oElement, QStringLiteral("Intensity")).toDouble();
    });
}

#undef HX_READ_ONE
