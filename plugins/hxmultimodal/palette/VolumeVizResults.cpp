// Multimodality results of the palette: the result file (volume files, transfer function,
// registration matrix, orientation, slice settings and crop box), and the results tab that saves,
// loads, deletes and renames them through the index "MULTIMODALITY.txt" in the sequence's "XML"
// folder.

#include "palette/CHXVolumeVizPalette.h"

#include "rendering/CGLVolume.h"
#include "widgets/CSliceLayoutWindow.h"
#include "widgets/CSliceMultiVolumeView.h"

#include "hxcore/widgets/HXSResultsTabControl.h"
#include "hxcore/results/PLResultXMLWrapper.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/view3d/C3DCroppingTool.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxformats/common/PLPlatform.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/records/PLSequenceInfo.h"
#include "hxformats/records/PLSettingsFileWrapper.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"
#include "hxtoolkit/status/CHXSErrorHandler.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/results/CHXResultIndex.h"
#include "hxtoolkit/status/CHXSMessageBox.h"
#include "hxtoolkit/process/EventServing.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QScrollBar>
#include <QTreeWidget>

namespace {

constexpr int kAcquisitionProcess = 0x1000;
const QString kIndexName = QStringLiteral("MULTIMODALITY.txt");
const QString kResultsFolder = QStringLiteral("MultiModalityResults");
// The same tag names the index section, goes into the result index's kind and is the key under
// which a 3D scene's sequence information remembers the result to restore. Changing it would cut
// off index entries and restore entries that are already on disk.
const QString kSectionTag = QStringLiteral("MULTIMODALITY");
const QString kMenuKey = QStringLiteral("MenuName");
const QString kFileKey = QStringLiteral("FileName");

// The writer and the reader share these tag names, and they are part of the file format: a renamed
// tag makes the reader miss that block in files saved before, and most blocks are then skipped
// without a message.
const QString kData = QStringLiteral("HX.MultiModality.Data");
const QString kPath = QStringLiteral("HX.MultiModality.Data.Path");
const QString kFile = QStringLiteral("HX.MultiModality.File");
const QString kTPCount = QStringLiteral("HX.MultiModality.TransferPoints.count");
const QString kTPPoint = QStringLiteral("HX.MultiModality.TransferPoints.point");
const QString kTPColors = QStringLiteral("HX.MultiModality.TransferPoints.colors");
const QString kTPLocks = QStringLiteral("HX.MultiModality.TransferPoints.locks");
const QString kMatrixBlock = QStringLiteral("HX.MultiModality.Registration.Matrix");
const QString kMatrix = QStringLiteral("HX.MultiModality.Matrix");
const QString kOrientation = QStringLiteral("HX.MultiModality.Orientation");
const QString kSlice = QStringLiteral("HX.MultiModality.Slice");
const QString kCrop = QStringLiteral("HX.MultiModality.Crop");

/// The slice-setting keys in file order: those every record holds.
const QStringList& sliceKeys()
{
    // The list is taken once from a default-made record. The writer pairs key i with entry i of
    // its value list, and the reader walks the file in this same order, so a new key needs a value
    // at the same position in saveTransferFunctionsDataToXML and a branch in the reader.
    static const QStringList keys = SVolVizControls().m_oSliceKeys;
    return keys;
}

// Counts in a file above this are refused before anything is read for them.
constexpr int kMaxTransferPoints = 4096;
constexpr int kMaxVolumeFiles = 100000;

void logEntry(const QString& strText, long nType)
{
    postLogEntry(strText, nType, LogFallback::MessageHandler);
}

void infoBox(QWidget* pParent, const QString& strText)
{
    CHXSMessageBox::information(pParent, QString(), strText, QString());
}

// Shows the wait cursor for as long as the object lives. The save and the load have many early
// returns, and the destructor restores the cursor on each of them. Message boxes opened within the
// scope come up while the wait cursor is still set.
struct CursorScope {
    CursorScope() { CHXUtilityFns::setCursor(QCursor(Qt::WaitCursor)); }
    ~CursorScope() { CHXUtilityFns::restoreCursor(); }
};

// The sequence's information path may name a folder or a file. A folder is used itself, while a
// file gives the folder it lies in: "/d/s1/SequenceInfo.txt" gives "/d/s1". An empty result means
// there is no sequence or it was never saved, and saveResultsForSequence takes that as the cue to
// ask for a place to save it.
QString sequenceFolder(CHXSSequenceDataset* pSequence)
{
    const QString strPath = pSequence ? pSequence->getSequenceInfoPath() : QString();
    if (strPath.isEmpty())
        return QString();
    const QFileInfo oInfo(strPath);
    return oInfo.isDir() ? oInfo.absoluteFilePath() : oInfo.absolutePath();
}

// Blanks around the number are dropped, so " 12 " gives 12, while "1.5" or an empty text fails. On
// failure n keeps its value: the callers rely on this when they set a default first and ignore the
// return value.
bool toInt(const QString& s, int& n)
{
    bool bOk = false;
    const int v = s.trimmed().toInt(&bOk);
    if (bOk)
        n = v;
    return bOk;
}

// Like toInt, it leaves d alone on failure. The crop box reader depends on that: it starts from
// the node's present box, and a coordinate that cannot be read keeps the present number.
bool toDouble(const QString& s, double& d)
{
    bool bOk = false;
    const double v = s.trimmed().toDouble(&bOk);
    if (bOk)
        d = v;
    return bOk;
}

/// Three ":"-separated numbers.
bool splitTriple(const QString& s, double out[3])
{
    const QStringList parts = s.split(QLatin1Char(':'));
    if (parts.size() != 3)
        return false;
    // The numbers are parsed into a local array first, so out is written whole or not at all. With
    // "0.5:0:x" the third part fails and the caller still has the values it passed in.
    double v[3];
    for (int i = 0; i < 3; ++i)
        if (!toDouble(parts[i], v[i]))
            return false;
    std::copy(v, v + 3, out);
    return true;
}

/// The attribute of the \a nIndex-th child of the element the reader's cursor is on, walking from
/// the first child: step 0 enters, later steps move on.
bool readChild(CPLResultXMLWrapper& oReader, int nStep, const QString& strTag, const QString& strName, QString& strValue)
{
    // Cleared first so that a missing attribute cannot hand back the value of the child read
    // before. Since each call moves the reader's cursor, children have to be read in the order in
    // which they were written.
    strValue.clear();
    return oReader.ReadCurrentKeyValues(nStep, strTag, strName, strValue);
}

/// Finds the element of a block inside "HX.MultiModality.Data" or, in transfer-function files,
/// at the root, and reads its attribute; the cursor is left on the element.
bool readBlock(CPLResultXMLWrapper& oReader, const QString& strTag, const QString& strName, QString& strValue)
{
    strValue.clear();
    // Files written by this code, transfer-function files included, keep the block inside the data
    // element, so this first look finds it. The look at the root below serves files that hold the
    // block without that element.
    if (oReader.Read2ndTagKeyValues(kData, strTag, strName, strValue))
        return true;
    strValue.clear();
    return oReader.Read1stTagKeyValues(strTag, strName, strValue);
}

/// A recorded volume file name: a bare name, never a path.
bool isBareFileName(const QString& s)
{
    return hxformats::isSafePathComponent(s);
}

/// The saved results of the palette in the "XML" folder \a strXml.
CHXResultIndex resultIndex(const QString& strXml)
{
    // Each save, load, rename and delete builds its index object here, so they agree on the file
    // name, section tag, automatic name prefix and results folder. The save also sets the prefix
    // on its own settings wrapper, and the two have to stay equal.
    return CHXResultIndex(strXml, CHXResultIndex::Kind{kIndexName, kSectionTag, QStringLiteral("MULTIMODALITY_"),
                                                       kResultsFolder, kSectionTag, QStringLiteral("3D Multi-Modality")});
}

/// The stored result path \a strFileName ("MultiModalityResults/<name>") below \a strXmlFolder, or
/// empty when it would name anything else.
QString safeResultPath(const QString& strXmlFolder, const QString& strFileName)
{
    return resultIndex(strXmlFolder).confinedPath(strFileName);
}

} // namespace

void CHXVolumeVizPalette::setStatusHint(const QString& strText)
{
    if (strText.isEmpty()) {
        cleanupStatusHint();
        return;
    }
    m_strStatusHint = strText;
    // Type 16: an information entry of the activity log that also shows on the status bar.
    if (CHXSLog* pLog = getLogObject())
        pLog->log(strText, QString(), 0, QString(), 16, false);
}

void CHXVolumeVizPalette::cleanupStatusHint()
{
    m_strStatusHint.clear();
    // The log drops an empty entry: this writes nothing to the log file or the activity window,
    // and sends nothing to a status bar. The hint shown last stays in the log as it was.
    if (CHXSLog* pLog = getLogObject())
        pLog->log(QString(), QString(), 0, QString(), 16, false);
}

QString CHXVolumeVizPalette::xmlFolderOf(CHXSSequenceDataset* pSequence)
{
    const QString strFolder = sequenceFolder(pSequence);
    // The test matters because appending to an empty folder would give "/XML", a folder at the
    // root of the file system. Callers must check for an empty result before they build paths from
    // it.
    return strFolder.isEmpty() ? QString() : strFolder + QStringLiteral("/XML");
}

QString CHXVolumeVizPalette::getNewFileName(QString strBase)
{
    return CHXResultIndex::timeStampedName(strBase, QDateTime::currentDateTime());
}

// ---- the result file --------------------------------------------------------------------------------

void CHXVolumeVizPalette::saveVersionInformation(CPLResultXMLWrapper& oWriter)
{
    // The reader passes this text to volumetf::sliceColorTableForVersion to interpret the stored
    // slice colour table number. Without a version text the element is left out, and the result
    // still loads.
    const QString strVersion = CHXPreference::getVerString();
    if (strVersion.isEmpty())
        return;
    oWriter.writeOpenTag(QStringLiteral("HX.Analysis.Version"), QStringLiteral("VersionInfo"), strVersion);
    oWriter.closeOpenTag(QStringLiteral("HX.Analysis.Version"));
}

// Writes three sibling blocks: points, colours and locks, each with its count as an attribute.
// Points are stored as fractions of the editor's width and height, so a point in the middle is
// written as 0.5 and 0.5, and the reader scales them back. X and Y alternate as separate children,
// an order the reader counts on. Without a record the three counts are 0.
void CHXVolumeVizPalette::SaveTransferPointsToXML(CPLResultXMLWrapper& oWriter)
{
    SVolVizControls* pControls = controls();
    const volumetf::TransferPoints tf = pControls ? pControls->transferPoints() : volumetf::TransferPoints();
    oWriter.writeOpenTag(kTPCount, QStringLiteral("TransferPoint.Count"), int(tf.points.size()));
    for (const QPointF& p : tf.points) {
        oWriter.writeAtomTag(kTPPoint, QStringLiteral("TransferPointX"), float(p.x() / double(volumetf::kEditorWidth)));
        oWriter.writeAtomTag(kTPPoint, QStringLiteral("TransferPointY"), float(p.y() / double(volumetf::kEditorHeight)));
    }
    oWriter.closeOpenTag(kTPCount);
    oWriter.writeOpenTag(kTPColors, QStringLiteral("TransferPoint.colors"), int(tf.colors.size()));
    // A colour is written as a signed 32-bit number because the reader parses it with toInt.
    // Opaque red, 0xFFFF0000, is written as -65536; as the unsigned 4294901760 it would not fit an
    // int and the reader would refuse it.
    for (int i = 0; i < tf.colors.size() && i < tf.points.size(); ++i)
        oWriter.writeAtomTag(kTPColors, QStringLiteral("TransferPoint.Color"), int(qint32(tf.colors[i])));
    oWriter.closeOpenTag(kTPColors);
    oWriter.writeOpenTag(kTPLocks, QStringLiteral("TransferPoint.locks"), int(tf.locks.size()));
    for (int nLock : tf.locks)
        oWriter.writeAtomTag(kTPLocks, QStringLiteral("TransferPoint.locks"), nLock);
    oWriter.closeOpenTag(kTPLocks);
}

// Writes the result of the current sequence, taken from its record, its volume node and its 3D
// scene. The reader finds each block by tag but walks the children inside a block in order, so the
// order of writes within a block is part of the format. When it returns false, a partly written
// file may remain; saveResultsForSequence removes it.
bool CHXVolumeVizPalette::saveTransferFunctionsDataToXML(QString strPath)
{
    CHXSSequenceDataset* pSequence = m_pSeqDataset.data();
    SVolVizControls* pControls = controls();
    if (!pSequence || !pControls)
        return false;
    // Besides giving the user a reason, this test protects the call of files.first() below, which
    // needs at least one entry.
    if (pControls->m_oFileList.isEmpty()) {
        logEntry(tr("Unable to save 3D Multi-Modality result - no volume is loaded."), 3);
        return false;
    }
    const QString strMessage = QStringLiteral("Saving 3D Multi-Modality result...");
    CHXProcess::setProcessMessage(strMessage, 1, 4, nullptr);
    setStatusHint(strMessage);

    CPLResultXMLWrapper oWriter;
    if (!oWriter.createXMLFile(strPath, QStringLiteral("2.0"), true)) {
        logEntry(QStringLiteral("Unable to create a XML file to save 3D Multi-Modality result."), 3);
        return false;
    }
    saveVersionInformation(oWriter);
    oWriter.writeOpenTag(kData);

    const QStringList& files = pControls->m_oFileList;
    const QString strFirst = files.first();
    // One folder is stored for the whole list and each file by its bare name: "/d/ct/a.dcm" gives
    // the folder "/d/ct" and the name "a.dcm". The files of a volume therefore have to lie in one
    // folder for the result to find them again.
    const QString strDataPath = strFirst.left(strFirst.lastIndexOf(QLatin1Char('/')));
    const QString strSeqPath = pSequence->getSequenceInfoPath();
    // Marks a volume that lies in the sequence's own "CT Data" folder. With the information path
    // "/d/s1/" the folder "/d/s1/CT Data" gives 1. For such a result the reader ignores the stored
    // folder and builds it from the sequence's present path, so the result still loads after the
    // sequence was moved.
    const bool bCTData = !strSeqPath.isEmpty()
                         && strDataPath.compare(strSeqPath + QStringLiteral("CT Data"), Qt::CaseInsensitive) == 0;
    QStringList lstNames{QStringLiteral("CTData"), QStringLiteral("Counts"), QStringLiteral("DataPath"),
                         QStringLiteral("LowerLimit"), QStringLiteral("UpperLimit")};
    // The values pair with lstNames by position, so an attribute added to one list needs its
    // partner at the same place in the other.
    QStringList lstValues{bCTData ? QStringLiteral("1") : QStringLiteral("0"), QString::number(files.size()), strDataPath,
                          QString::number(pControls->m_nLowerLimit), QString::number(pControls->m_nUpperLimit)};
    oWriter.writeOpenTag(kPath, lstNames, lstValues);
    for (int k = 0; k < files.size(); ++k)
        oWriter.writeAtomTag(kFile, QStringLiteral("FileName%1").arg(k), files[k].mid(files[k].lastIndexOf(QLatin1Char('/')) + 1));
    oWriter.closeOpenTag(kPath);

    CHXProcess::setProcessMessage(strMessage, 2, 4, nullptr);
    SaveTransferPointsToXML(oWriter);

    CHXProcess::setProcessMessage(strMessage, 3, 4, nullptr);
    CGLVolume* pNode = volumeNode(pSequence);
    // The count is 16 even without a node, when no children follow. The reader then fails on the
    // first child and leaves the transformation as it is, because it takes the matrix whole or not
    // at all.
    oWriter.writeOpenTag(kMatrixBlock, QStringLiteral("Count"), 16);
    if (pNode) {
        const matrix oMatrix = pNode->getTransformation();
        // The first index in the name is a and the second is b, and the number comes from m[a + 4
        // * b]: "Matrix12" holds m[9]. The reader uses the same formula and the same nesting of
        // the loops; changing one side alone would transpose the matrix or break the walk over the
        // children.
        for (int a = 0; a < 4; ++a)
            for (int b = 0; b < 4; ++b)
                oWriter.writeAtomTag(kMatrix, QStringLiteral("Matrix%1%2").arg(a).arg(b), oMatrix.m[a + 4 * b]);
    }
    oWriter.closeOpenTag(kMatrixBlock);

    // Stays empty without a node. The reader splits the text at ":" and wants three parts, so an
    // empty text leaves the orientation untouched.
    QString strOrientation;
    if (pNode) {
        int x = 1, y = 1, z = 1;
        pNode->getAxisOrientation(x, y, z);
        strOrientation = QStringLiteral("%1:%2:%3").arg(x).arg(y).arg(z);
    }
    oWriter.writeAtomTag(kOrientation, QStringLiteral("AxisOrientation"), strOrientation);

    const SVolVizControls& c = *pControls;
    // Ten values in the order of sliceKeys(). The slice colour option is written as two opposite
    // flags: option 0 gives 1 and 0 (colour table), another option gives 0 and 1 (transfer
    // function). The reader joins the two again.
    const QList<int> sliceValues{c.m_nSliceOpacity,   int(c.m_bLogHistogram),     int(c.m_bMIP),
                                 int(c.m_bLighting),  c.m_nLevelOfDetail,         c.m_nSliceColorTable,
                                 int(c.m_nSliceColorOption == 0), int(c.m_nSliceColorOption != 0), c.m_nSliceMinIntensity,
                                 c.m_nSliceMaxIntensity};
    oWriter.writeOpenTag(kSlice, QStringLiteral("Counts"), int(sliceKeys().size()));
    for (int i = 0; i < sliceKeys().size(); ++i)
        oWriter.writeAtomTag(kSlice, sliceKeys()[i], sliceValues[i]);
    oWriter.closeOpenTag(kSlice);

    // The count covers the six box numbers alone, not the eight offsets and the enabled flag that
    // follow them. The reader uses it both as the number of box children to step over and as the
    // sign that a full box is present.
    oWriter.writeOpenTag(kCrop, QStringLiteral("Counts"), pNode ? 6 : 0);
    if (pNode) {
        Coord3d oMin, oMax;
        pNode->getBBox(oMin, oMax);
        // The index in the names runs on from the minimum to the maximum, giving BBoxMin0 to
        // BBoxMin2 and then BBoxMax3 to BBoxMax5. The reader builds the names the same way.
        const double aBox[6] = {oMin.x, oMin.y, oMin.z, oMax.x, oMax.y, oMax.z};
        for (int i = 0; i < 6; ++i)
            oWriter.writeAtomTag(kCrop, (i < 3 ? QStringLiteral("BBoxMin%1") : QStringLiteral("BBoxMax%1")).arg(i), aBox[i]);
        // Without a window or a 3D scene the default-made offsets are written, so the eight
        // children are present whenever there is a node and the reader's walk stays in step.
        SCroppingBoxOffset oOffsets;
        CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence);
        if (pWindow && pWindow->get3DScene())
            oOffsets = pWindow->get3DScene()->getCroppingBoxOffset();
        for (int i = 0; i < 8; ++i) {
            const Vec3f& v = oOffsets.aOffsets[i];
            oWriter.writeAtomTag(kCrop, QStringLiteral("CropOffset%1").arg(i),
                                 QStringLiteral("%1:%2:%3")
                                     .arg(CPLResultXMLWrapper::numberText(v.x), CPLResultXMLWrapper::numberText(v.y),
                                          CPLResultXMLWrapper::numberText(v.z)));
        }
    }
    oWriter.writeAtomTag(kCrop, QStringLiteral("Crop.Enabled"), pNode && pNode->isCroppingEnabled() ? 1 : 0);
    oWriter.closeOpenTag(kCrop);
    oWriter.closeOpenTag(kData);
    oWriter.closeOpenTag(QStringLiteral("HX.Analysis.Data"));
    CHXProcess::setProcessMessage(strMessage, 4, 4, nullptr);
    // The file counts as written only when it landed on disk.
    return oWriter.close();
}

// Reads points, colours and locks into a local set and applies it at the end, so a damaged file
// leaves the present transfer function alone. The counts of the three blocks must agree. The
// result loader ignores a false return and goes on with the other settings, while
// loadTransferPointsFile reports it as a failure.
bool CHXVolumeVizPalette::loadTransferPointsFromXML(CPLResultXMLWrapper& oReader)
{
    QString strValue;
    int nCount = 0;
    if (!readBlock(oReader, kTPCount, QStringLiteral("TransferPoint.Count"), strValue) || !toInt(strValue, nCount)
        || nCount < 0 || nCount > kMaxTransferPoints)
        return false;
    volumetf::TransferPoints tf;
    const int nWidth = volumetf::kEditorWidth, nHeight = volumetf::kEditorHeight;
    // Counts X and Y reads together: the first point uses steps 0 and 1, the second 2 and 3. Just
    // the very first read enters the block; the others move on to the next sibling.
    int nStep = 0;
    for (int i = 0; i < nCount; ++i) {
        QString strX, strY;
        double dX = 0, dY = 0;
        if (!readChild(oReader, nStep++, kTPPoint, QStringLiteral("TransferPointX"), strX) || !toDouble(strX, dX)
            || !readChild(oReader, nStep++, kTPPoint, QStringLiteral("TransferPointY"), strY) || !toDouble(strY, dY)) {
            setStatusHint(QStringLiteral("Unable to load Transfer Function control points from the result XML file."));
            return false;
        }
        // The fraction is scaled to the editor's width and cut to a whole number, so close points
        // can land on the same x. The step below then moves the later ones to the right: points at
        // 40, 40 and 40 become 40, 41 and 42.
        int x = int(nWidth * float(dX));
        const int y = int(nHeight * float(dY));
        // Points keep strictly increasing x.
        if (!tf.points.isEmpty() && x <= int(tf.points.last().x()))
            x = int(tf.points.last().x()) + 1;
        tf.points << QPointF(x, y);
    }
    int nColors = 0;
    if (!readBlock(oReader, kTPColors, QStringLiteral("TransferPoint.colors"), strValue) || !toInt(strValue, nColors))
        return false;
    // One colour and one lock set per point: other counts cannot be applied.
    if (nColors != nCount) {
        setStatusHint(QStringLiteral("Unable to read Transfer Function color data from the result XML file."));
        return false;
    }
    // The walk starts again at step 0 because readBlock has just put the cursor on the colours
    // element. Any step other than 0 moves to the next child, so a constant 1 does here what the
    // growing counter does for the points.
    for (int i = 0; i < nColors; ++i) {
        int nColor = 0;
        if (!readChild(oReader, i == 0 ? 0 : 1, kTPColors, QStringLiteral("TransferPoint.Color"), strValue)
            || !toInt(strValue, nColor)) {
            setStatusHint(QStringLiteral("Unable to read Transfer Function color data from the result XML file."));
            return false;
        }
        // Undoes the signed form used by the writer: -65536 becomes 0xFFFF0000 again, with the
        // alpha byte kept.
        tf.colors << QRgb(quint32(qint32(nColor)));
    }
    int nLocks = 0;
    if (!readBlock(oReader, kTPLocks, QStringLiteral("TransferPoint.locks"), strValue) || !toInt(strValue, nLocks))
        return false;
    if (nLocks != nCount) {
        setStatusHint(QStringLiteral("Unable to read Transfer Function control point lock states."));
        return false;
    }
    for (int i = 0; i < nLocks; ++i) {
        int nLock = 0;
        if (!readChild(oReader, i == 0 ? 0 : 1, kTPLocks, QStringLiteral("TransferPoint.locks"), strValue)
            || !toInt(strValue, nLock)) {
            setStatusHint(QStringLiteral("Unable to read Transfer Function control point lock states."));
            return false;
        }
        tf.locks << nLock;
    }
    SVolVizControls* pControls = controls();
    if (!pControls)
        return false;
    // The editor takes the points; the node, the record and the air-tissue threshold follow it.
    pControls->setTransferPoints(tf);
    updateTransferFnWidget(pControls);
    onTransferFunctionChanged();
    repaintScene();
    return true;
}

// Restores a result in a fixed order: the volume files first, because the later settings go to the
// volume node, then transfer function, orientation, slice settings, matrix and crop box, and last
// the controls. A problem with the volume files ends the load with false. After that, a block that
// is missing or unreadable is skipped, and the function still returns true.
bool CHXVolumeVizPalette::loadTransferPointsDataFromXML(QString strPath)
{
    CHXSSequenceDataset* pSequence = m_pSeqDataset.data();
    if (!pSequence || !controls())
        return false;
    // Kept to compare after the calls that look for and load the volume. Another sequence may have
    // become current by then, and the rest of the file must not be applied to it.
    const QString strID = m_strCurrentSeqID;
    CPLResultXMLWrapper oReader;
    if (!oReader.loadXMLFile(strPath))
        return false;
    QString strVersionInfo;
    oReader.Read1stTagKeyValues(QStringLiteral("HX.Analysis.Version"), QStringLiteral("VersionInfo"), strVersionInfo);

    QString strDataPath, strCounts;
    // A file without a data path skips the volume load, and its settings are applied to the volume
    // the sequence already shows. If it shows none, the node test further down ends the load.
    if (oReader.Read2ndTagKeyValues(kData, kPath, QStringLiteral("DataPath"), strDataPath)) {
        QString strCT, strLower, strUpper;
        oReader.Read2ndTagKeyValues(kData, kPath, QStringLiteral("Counts"), strCounts);
        oReader.Read2ndTagKeyValues(kData, kPath, QStringLiteral("CTData"), strCT);
        oReader.Read2ndTagKeyValues(kData, kPath, QStringLiteral("LowerLimit"), strLower);
        oReader.Read2ndTagKeyValues(kData, kPath, QStringLiteral("UpperLimit"), strUpper);
        // The zeros stand when an attribute is missing or not a number, since toInt leaves them
        // alone. The count alone is checked, as the loop below depends on it.
        int nCT = 0, nLower = 0, nUpper = 0, nCount = 0;
        toInt(strCT, nCT);
        toInt(strLower, nLower);
        toInt(strUpper, nUpper);
        if (!toInt(strCounts, nCount) || nCount <= 0 || nCount > kMaxVolumeFiles) {
            logEntry(tr("Unable to load 3D Multi-Modality result - it lists no volume files."), 3);
            return false;
        }
        // The stored folder is replaced by the one below the sequence's present path, which
        // matches how the writer decided to set this flag.
        if (nCT > 0)
            strDataPath = pSequence->getSequenceInfoPath() + QStringLiteral("CT Data");
        QStringList files;
        for (int k = 0; k < nCount; ++k) {
            QString strName;
            readChild(oReader, k == 0 ? 0 : 1, kFile, QStringLiteral("FileName%1").arg(k), strName);
            // Names are joined to the data folder: anything but a bare name would leave it.
            if (!isBareFileName(strName)) {
                logEntry(tr("Unable to load 3D Multi-Modality result - volume file not found: %1")
                             .arg(strDataPath + QLatin1Char('/') + strName), 3);
                return false;
            }
            files << strDataPath + QLatin1Char('/') + strName;
        }
        // A moved data folder is looked for before anything loads.
        m_oVolumeFileList = files;
        // While this flag is set, setResultsModifiedForSequence ignores reports of a change unless
        // a drop is in progress, so restoring a result does not mark it as unsaved. It is cleared
        // right after the call and before any return; left set, it would hide the user's later
        // changes.
        m_bLoadingResults = true;
        const bool bFound = correctResultsDataPath(strPath);
        m_bLoadingResults = false;
        if (!bFound || m_pSeqDataset.data() != pSequence || m_strCurrentSeqID != strID)
            return false;
        // correctResultsDataPath gets the list through the member m_oVolumeFileList and may change
        // the paths there, so the list is read back before the files are checked.
        files = m_oVolumeFileList;
        // The whole list is checked before the load begins, so one missing file leaves the volume
        // shown now in place and the log names the file.
        for (const QString& strFile : files) {
            if (!QFileInfo(strFile).isFile()) {
                logEntry(tr("Unable to load 3D Multi-Modality result - volume file not found: %1").arg(strFile), 3);
                return false;
            }
        }
        m_bLoadingResults = true;
        m_oVolumeFileList = files;
        // A single file with both limits known is loaded with those limits. A limit of -1, or more
        // than one file, goes through the load button's function, which is given no list and for
        // which the member was set above. For example, one file with limits 0 and 500 takes the
        // first way, and the same file with -1 and 500 the second.
        const bool bLoaded = files.size() == 1 && nLower != -1 && nUpper != -1 ? onLoadVolumeData(files, nLower, nUpper)
                                                                              : onClickLoadVolumeButton();
        m_bLoadingResults = false;
        // The sequence may have gone while the volume loaded.
        if (!bLoaded || m_pSeqDataset.data() != pSequence || m_strCurrentSeqID != strID)
            return false;
    }

    CGLVolume* pNode = volumeNode(pSequence);
    if (!pNode)
        return false;
    // The return value is ignored on purpose of the order here: a transfer function that cannot be
    // read leaves the present one, and the remaining settings are still restored.
    loadTransferPointsFromXML(oReader);
    SVolVizControls* pControls = controls();

    QString strOrientation;
    if (oReader.Read2ndTagKeyValues(kData, kOrientation, QStringLiteral("AxisOrientation"), strOrientation)) {
        const QStringList parts = strOrientation.split(QLatin1Char(':'));
        int a[3];
        // Only -1 counts as reversed: "1:-1:1" passes false, true, false. If one of the three
        // parts is not a whole number, the orientation stays as it is.
        if (parts.size() == 3 && toInt(parts[0], a[0]) && toInt(parts[1], a[1]) && toInt(parts[2], a[2]))
            pNode->setAxisOrientation(a[0] == -1, a[1] == -1, a[2] == -1);
    }

    QString strSliceCount;
    bool bLevelOfDetail = false;
    if (oReader.Read2ndTagKeyValues(kData, kSlice, QStringLiteral("Counts"), strSliceCount)) {
        // Both flags start from the record's present option, so a file that lacks these two keys
        // leaves the choice between colour table and transfer function unchanged.
        bool bSliceUseColorTable = pControls->m_nSliceColorOption == 0;
        bool bSliceUseTransferFunction = !bSliceUseColorTable;
        for (int i = 0; i < sliceKeys().size(); ++i) {
            QString strValue;
            // A setting that is missing, empty or not a whole number keeps the record's present
            // value, and the walk goes on with the next key.
            if (!readChild(oReader, i == 0 ? 0 : 1, kSlice, sliceKeys()[i], strValue) || strValue.isEmpty())
                continue;
            int n = 0;
            if (!toInt(strValue, n))
                continue;
            const QString& key = sliceKeys()[i];
            if (key == QLatin1String("Opacity"))
                pControls->m_nSliceOpacity = n;
            else if (key == QLatin1String("LogHistogram"))
                pControls->m_bLogHistogram = n != 0;
            else if (key == QLatin1String("MIP"))
                pControls->m_bMIP = n != 0;
            else if (key == QLatin1String("GradiantIllumination"))
                pControls->m_bLighting = n != 0;
            else if (key == QLatin1String("LevelOfDetail")) {
                pControls->m_nLevelOfDetail = n;
                bLevelOfDetail = true;
            }
            else if (key == QLatin1String("SliceColorTable"))
                pControls->m_nSliceColorTable = volumetf::sliceColorTableForVersion(n, strVersionInfo);
            else if (key == QLatin1String("SliceUseColorTable"))
                bSliceUseColorTable = n != 0;
            else if (key == QLatin1String("SliceUseTransferFunction"))
                bSliceUseTransferFunction = n != 0;
            else if (key == QLatin1String("MinThreshold"))
                pControls->m_nSliceMinIntensity = n;
            else if (key == QLatin1String("MaxThreshold"))
                pControls->m_nSliceMaxIntensity = n;
        }
        // The colour table wins unless the file clearly asks for the transfer function alone.
        // Flags 0 and 1 give option 1; the pairs 1 and 0, 1 and 1, and 0 and 0 give option 0.
        pControls->m_nSliceColorOption = bSliceUseTransferFunction && !bSliceUseColorTable ? 1 : 0;
        // Lighting and maximum intensity projection exclude each other: the one on disables the
        // other.
        if (pControls->m_bMIP)
            pControls->m_bLighting = false;
        // If a file has both modes on, projection has just won and lighting is off. Projection on
        // then gives lighting disabled and projection enabled; lighting on gives the reverse; with
        // neither on, both stay available.
        pControls->m_bLightingEnabled = !pControls->m_bMIP;
        pControls->m_bMIPEnabled = !pControls->m_bLighting;
    }

    QString strMatrixCount;
    if (oReader.Read2ndTagKeyValues(kData, kMatrixBlock, QStringLiteral("Count"), strMatrixCount)) {
        // The array is not initialised and is used only when the sixteen reads have succeeded. The
        // first failure ends both loops through bAll.
        double aValues[16];
        bool bAll = true;
        int nStep = 0;
        for (int a = 0; a < 4 && bAll; ++a)
            for (int b = 0; b < 4 && bAll; ++b) {
                QString strValue;
                bAll = readChild(oReader, nStep == 0 ? 0 : 1, kMatrix, QStringLiteral("Matrix%1%2").arg(a).arg(b), strValue)
                       && toDouble(strValue, aValues[a + 4 * b]);
                ++nStep;
            }
        // A matrix is taken whole or not at all.
        if (bAll)
            pNode->setTransformation(matrix(aValues));
    }

    QString strCropCount;
    int nCropCount = 0;
    if (oReader.Read2ndTagKeyValues(kData, kCrop, QStringLiteral("Counts"), strCropCount) && toInt(strCropCount, nCropCount)) {
        Coord3d oMin, oMax;
        pNode->getBBox(oMin, oMax);
        // Starts from the node's present box, so a coordinate that cannot be read keeps its
        // current value instead of becoming 0.
        double aBox[6] = {oMin.x, oMin.y, oMin.z, oMax.x, oMax.y, oMax.z};
        int nStep = 0;
        // The step counter runs on through the offsets and the enabled flag below, because they
        // are children of the same element. At most six numbers are read here, and with fewer than
        // six the node's box is not changed, though the children were still stepped over.
        for (int i = 0; i < nCropCount && i < 6; ++i) {
            QString strValue;
            readChild(oReader, nStep++ == 0 ? 0 : 1, kCrop,
                      (i < 3 ? QStringLiteral("BBoxMin%1") : QStringLiteral("BBoxMax%1")).arg(i), strValue);
            toDouble(strValue, aBox[i]);
        }
        if (nCropCount >= 6) {
            oMin = Coord3d{aBox[0], aBox[1], aBox[2]};
            oMax = Coord3d{aBox[3], aBox[4], aBox[5]};
            pNode->setBBox(oMin, oMax);
        }
        // An offset that is missing or malformed keeps the default value of Vec3f, and the other
        // offsets are still used.
        Vec3f aOffsets[8];
        for (int i = 0; i < 8; ++i) {
            QString strValue;
            double v[3] = {0, 0, 0};
            if (readChild(oReader, nStep++ == 0 ? 0 : 1, kCrop, QStringLiteral("CropOffset%1").arg(i), strValue)
                && splitTriple(strValue, v))
                aOffsets[i] = Vec3f(v[0], v[1], v[2]);
        }
        QString strEnabled;
        int nEnabled = 0;
        readChild(oReader, nStep == 0 ? 0 : 1, kCrop, QStringLiteral("Crop.Enabled"), strEnabled);
        toInt(strEnabled, nEnabled);
        CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence);
        // The offsets matter only when cropping was on in the saved result. With the flag at 0 or
        // missing, the box set above stays and the offsets just read are dropped.
        if (nEnabled != 0 && pWindow && pWindow->get3DScene()) {
            // The crop tool takes the saved box and crops the volume and its slices with it.
            C3DScene* pScene = pWindow->get3DScene();
            // The offsets and the name of the node to work on are set before the tool is updated,
            // so that the update finds both. The slice lists are made anew after that, then marked
            // dirty and refreshed; an earlier refresh would show the slices as they were before
            // the crop.
            pScene->setCroppingBoxOffset(aOffsets);
            if (C3DSGManager* pManager = pSequence->get3DSGManager())
                pManager->setTransformObjectName(QStringLiteral("GLVolume"));
            pScene->updateCroppingTool();
            pScene->refresh();
            pScene->createSliceDisplayLists();
            pScene->setSliceDirty(pNode, C3DScene::ALL_SLICE_VIEWS, true);
            pScene->refreshSliceViews();
            if (m_pSliceLayoutWindow) {
                onVolumeSliceViewerSliderChange(m_pSliceViewerSlider->value());
                m_pSliceLayoutWindow->update();
            }
            if (m_pSliceView)
                onVolumeSliceOrientationChange(m_pSliceOrientation->currentIndex());
        }
    }
    // The slice settings above went into the record alone. These two calls pass the record on,
    // first to the controls and then to the node, so they have to come after the last change to
    // the record.
    refreshControls();
    applyControlsToNode();
    // A level of detail from the file makes the renderer rebuild at that level.
    if (bLevelOfDetail)
        pNode->m_bGeometryChanged = true;
    repaintScene();
    return true;
}

// ---- the results tab --------------------------------------------------------------------------------

void CHXVolumeVizPalette::setResultsModifiedForSequence(bool bModified)
{
    // What a saved result's restore sets up (the automatic fit of the slices' colour scale among
    // it) is the result as saved, not a change of it; a drop's load is the user's own.
    if (bModified && m_bLoadingResults && !m_bDropInProgress)
        return;
    // The flag is kept twice: in the sequence's record, where holdsUnsavedResult finds it while
    // another sequence is in front, and in the results tab, which shows the current sequence and
    // is what the save questions read.
    if (SVolVizControls* pControls = controls())
        pControls->m_bResultsModified = bModified;
    if (m_pResultsTabControl) {
        m_pResultsTabControl->setResultModifiedFlag(bModified);
        m_pResultsTabControl->updateSavedResultsForSelSeqId(m_strCurrentSeqID);
    }
}

// Fills the volume information list from the record. The list is more than a display: the
// functions that ask or save on a close treat an empty list as a sequence without a result, so
// leaving it unfilled would suppress both the question and the save. Names without a value are
// left out.
void CHXVolumeVizPalette::updateResultsView()
{
    m_pMultiModalityLV->clear();
    if (QScrollBar* pBar = m_pMultiModalityLV->horizontalScrollBar())
        pBar->setValue(pBar->minimum());
    const SVolVizControls* pControls = controls();
    if (!pControls || pControls->m_oVolumeInfo.isEmpty())
        return;
    // The volume's information as its reader gave it, in the list's order.
    for (const QString& strName : resultList()) {
        const QString strValue = pControls->m_oVolumeInfo.value(strName);
        if (!strValue.isEmpty())
            new QTreeWidgetItem(m_pMultiModalityLV, QStringList{strName, strValue});
    }
    m_pMultiModalityLV->resizeColumnToContents(1);
}

// Saves under the name in the box, or under an automatic one when m_bAutoResultName is set by the
// caller. A failed or refused save keeps the modified flag and leaves the tools as they are.
void CHXVolumeVizPalette::onClickResultsSave()
{
    m_pMultiModalityResultLbl->setText(QStringLiteral("Volume Information: "));
    if (!saveResultsForSequence(m_strCurrentSeqID))
        return;
    setResultsModifiedForSequence(false);
    // The saved placement and crop box stand: the tools go off.
    m_pTransformToolBtn->setChecked(false);
    m_pCroptoolButton->setChecked(false);
}

// Works so that a failure leaves the earlier results usable: check the name, open the index,
// change the entry in memory, write the new result file, write the index, and only then delete a
// replaced file. The content comes from the current sequence, so the key given has to be that of
// the current one. With m_bAutoResultName set, a name in use is passed over instead of asking to
// overwrite it.
bool CHXVolumeVizPalette::saveResultsForSequence(QString strSequenceKey)
{
    CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(strSequenceKey);
    // A sequence that the lookup by key does not return is still saved when it is the one the
    // palette holds under that key.
    if (!pSequence && m_pSeqDataset && m_strCurrentSeqID == strSequenceKey)
        pSequence = m_pSeqDataset.data();
    if (!pSequence)
        return false;
    // The save is refused only while this very sequence is being acquired. The two load functions
    // are stricter and refuse during any acquisition.
    if (CHXProcess::isProcessInProgress(kAcquisitionProcess) && pSequence->isDatasetAcquisitionInProgress()) {
        logEntry(QStringLiteral("Unable to save 3D Multi-Modality results - data acquisition is in progress. Try again "
                                "later."), 2);
        return false;
    }
    // A sequence that was never saved has no folder for results, so the user is asked to save it
    // first. Any answer but 0 ends the save. The "XML" path is worked out after this, from the
    // place just chosen.
    if (sequenceFolder(pSequence).isEmpty()) {
        CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence);
        if (!pWindow || pWindow->saveDatasetAs() != 0)
            return false;
    }
    const QString strXml = xmlFolderOf(pSequence);
    if (strXml.isEmpty())
        return false;
    // A typed name the index would read back as another (cut at a '#', line by line) is refused
    // before anything is made on disk; an empty one becomes the next automatic name below.
    QString strResultName = CHXResultIndex::typedName(m_pSavedResultsCB->currentText(), m_bAutoResultName);
    const QString strRefusal = CHXResultIndex::nameRefusal(strResultName);
    if (!strRefusal.isEmpty()) {
        logEntry(strRefusal, 3);
        setStatusHint(strRefusal);
        infoBox(this, strRefusal);
        return false;
    }
    CursorScope oCursor;
    if (!QDir().mkpath(strXml)) {
        logEntry(QStringLiteral("Failed to create XML folder."), 3);
        return false;
    }
    const CHXResultIndex oResults = resultIndex(strXml);
    const QString strIndex = oResults.indexPath();
    const QString strFailed = QStringLiteral("Unable to save 3D Multi-Modality result.");
    CPLSettingsFileWrapper oIndex(kSectionTag);
    if (!oResults.ensureIndex() || oIndex.load(strIndex) != 0) {
        logEntry(QStringLiteral("Unable to load 3D Multi-Modality result database file."), 1);
        infoBox(this, strFailed);
        return false;
    }
    oIndex.setAutoMenuNameTag(QStringLiteral("MULTIMODALITY_"));
    oIndex.setMenuNameTag(kMenuKey);
    oIndex.setFileNameTag(kFileKey);

    const QString strResults = oResults.resultsFolderPath();
    const QStringList lstNames = oIndex.getMenuNames();
    // Runs parallel to lstNames: entry i is the file stored for name i. It keeps the new file name
    // free of clashes and later tells which file an overwritten result leaves behind.
    QStringList lstTaken;
    for (const QString& strName : lstNames)
        lstTaken << oIndex.getStoredFileNameForMenuName(strName);
    // A name taken in the index or on disk (two saves within one second) gets a counter.
    const QString strNewFile = kResultsFolder + QLatin1Char('/') + oResults.newFileName(QDateTime::currentDateTime(), lstTaken);

    if (strResultName.isEmpty())
        strResultName = oIndex.getNextAutoMenuName();
    bool bOverwrite = false;
    QString strOldFile;
    // The comparison is exact, so "Fit 1" and "fit 1" do not meet here. In automatic mode a match
    // takes the next automatic name, and the loop goes on comparing it with the names that remain.
    // For a typed name the user is asked, with No as the default; Yes keeps the old file's name
    // for its removal at the end.
    for (int i = 0; i < lstNames.size(); ++i) {
        if (lstNames[i] != strResultName)
            continue;
        if (m_bAutoResultName) {
            strResultName = oIndex.getNextAutoMenuName();
            continue;
        }
        const int nAnswer = CHXSMessageBox::warning(
            nullptr, CHXUtilityFns::getAppName(),
            QStringLiteral("Results are present under \"") + strResultName + QStringLiteral("\".\n Overwrite?"),
            QMessageBox::Yes, QMessageBox::No | QMessageBox::Default);
        if (nAnswer != QMessageBox::Yes)
            return false;
        bOverwrite = true;
        strOldFile = lstTaken[i];
    }
    // Changes the index in memory only. The file on disk stays as it was until oIndex.save below,
    // so the returns in between lose nothing that was listed before.
    if ((bOverwrite ? oIndex.setFileNameForMenuName(strResultName, strNewFile)
                    : oIndex.addSection(kSectionTag, strResultName, strNewFile)) != 0) {
        logEntry(QStringLiteral("Unable to add the new result into the result database file."), 1);
        infoBox(this, strFailed);
        return false;
    }
    if (!QDir().mkpath(strResults)) {
        logEntry(QStringLiteral("Unable to create a result folder to save results."), 1);
        infoBox(this, strFailed);
        return false;
    }
    // Pending events other than user input are handled here, which can change the current
    // sequence. The writer works on the current sequence, and without the check that follows it
    // could store another sequence's settings under this name.
    hxtoolkit::processEvents(hxtoolkit::ServedEvents::ExceptUserInput);
    // The sequence may have changed while events ran.
    if (m_pSeqDataset.data() != pSequence)
        return false;
    const QString strNewPath = oResults.confinedPath(strNewFile);
    // On failure the partly written file is removed. The index on disk does not name it yet, so no
    // entry is left pointing at a missing file.
    if (strNewPath.isEmpty() || !saveTransferFunctionsDataToXML(strNewPath)) {
        QFile::remove(strNewPath);
        const QString strText = QStringLiteral(" 3D Multi-Modality result saving failed.");
        setStatusHint(strText);
        infoBox(nullptr, strText);
        return false;
    }
    // The index goes first: an overwritten result loses its old file only once the index points
    // at the new one, so a failure leaves the old result listed and readable.
    if (oIndex.save(strIndex) != 0) {
        QFile::remove(strNewPath);
        logEntry(QStringLiteral("Unable to update the result database file."), 1);
        infoBox(nullptr, strFailed);
        return false;
    }
    if (bOverwrite) {
        // The stored name comes from the index file, so it is checked to lie in the result folder
        // before anything is deleted. If the old file cannot be removed, this is logged and the
        // save still counts as done, since the index already points at the new file.
        const QString strOldPath = safeResultPath(strXml, strOldFile);
        if (!strOldPath.isEmpty() && QFileInfo::exists(strOldPath) && !QFile::remove(strOldPath))
            logEntry(QStringLiteral("Unable to remove currently existing XML file: ") + strOldFile, 3);
    }
    // A 3D scene remembers the name of its result so that it can be restored on opening.
    // askToSaveCurrentResults decides by this entry whether to ask, and renameSelectedResult keeps
    // it in step with the index.
    if (pSequence->is3DSceneOnlySequence()) {
        pSequence->addRestoreResult(kSectionTag, strResultName);
        const QString strSeqPath = pSequence->getSequenceInfoPath();
        if (!strSeqPath.isEmpty()) {
            pSequence->getSequenceInfo()->saveFile(strSeqPath + QStringLiteral("SequenceInfo.txt"));
            setStatusHint(QStringLiteral(" 3D Multi-Modality result saved successfully."));
        }
    }
    return true;
}

// Shared by the Load button (bSelect true) and loadResults (bSelect false, where the name box is
// not set to the result). It looks the name up in the index, checks the stored path and restores
// the file. The modified flag is cleared at the end, since what is shown now equals what is on
// disk.
bool CHXVolumeVizPalette::loadNamedResult(const QString& strWanted, bool bSelect)
{
    CHXSSequenceDataset* pSequence = m_pSeqDataset.data();
    if (!pSequence)
        return false;
    CursorScope oCursor;
    const QString strXml = xmlFolderOf(pSequence);
    const CHXResultIndex oResults = resultIndex(strXml);
    CPLSettingsFileWrapper oIndex(kSectionTag);
    if (strXml.isEmpty() || !QFileInfo(oResults.indexPath()).isFile() || oIndex.load(oResults.indexPath()) != 0) {
        logEntry(QStringLiteral("Unable to load  result database file"), 1);
        infoBox(this, QStringLiteral("Unable to load 3D Multi-Modality results."));
        return false;
    }
    // Upper and lower case are ignored, and the index's own spelling is used from here on: asking
    // for "fit a" finds "Fit A", and the label shows "Fit A".
    const QString strName = oResults.menuName(strWanted, Qt::CaseInsensitive);
    const QString strFailed = QStringLiteral("Unable to load 3D Multi-Modality result.");
    if (strName.isEmpty()) {
        logEntry(QStringLiteral("No results exist with this name."), 3);
        infoBox(this, strFailed);
        return false;
    }
    const QString strStored = oResults.storedFileName(strName);
    if (strStored.isEmpty()) {
        logEntry(QString::asprintf("No result file exist for this result: %s", strName.toLocal8Bit().constData()), 3);
        infoBox(this, strFailed);
        return false;
    }
    // Serving events may make another sequence current. The test below therefore compares the
    // sequence again before the file is applied.
    hxtoolkit::processEvents(hxtoolkit::ServedEvents::ExceptUserInput);
    const QString strPath = oResults.confinedPath(strStored);
    if (strPath.isEmpty() || !QFileInfo(strPath).isFile() || m_pSeqDataset.data() != pSequence
        || !loadTransferPointsDataFromXML(strPath)) {
        setStatusHint(strFailed);
        CHXProcess::endLongProcess(strFailed, 2000, HXS_LONGPROCESS_GENERAL);
        infoBox(nullptr, strFailed);
        return false;
    }
    if (bSelect)
        m_pSavedResultsCB->setCurrentText(strName);
    m_pMultiModalityResultLbl->setText(QStringLiteral(" Volume Information: ") + strName + QStringLiteral(" (Loaded)"));
    setResultsModifiedForSequence(false);
    // Clearing the modified flag also updates the tab's list of saved results, which can change
    // what the box shows. The selection is therefore made again here, after that update.
    if (bSelect) {
        const int nIndex = m_pSavedResultsCB->findText(strName, Qt::MatchFixedString);
        if (nIndex >= 0)
            m_pSavedResultsCB->setCurrentIndex(nIndex);
    }
    return true;
}

void CHXVolumeVizPalette::onClickResultsLoad()
{
    // Read before anything else, because saving the present result below updates the name box and
    // the user's choice would be lost.
    const QString strName = m_pSavedResultsCB->currentText();
    if (CHXProcess::isProcessInProgress(kAcquisitionProcess)) {
        logEntry(QStringLiteral("Unable to load 3D Multi-Modality results - acquisition is in progress. Try again later."), 2);
        return;
    }
    setStatusHint(QStringLiteral("Loading 3D Multi-Modality results..."));
    if (m_pResultsTabControl->getResultModifiedFlag()) {
        const int nAnswer = CHXSMessageBox::warning(nullptr, CHXUtilityFns::getAppName(),
                                                    QStringLiteral("Save 3D Multi-Modality results?"),
                                                    QMessageBox::Yes | QMessageBox::Default, QMessageBox::No);
        if (nAnswer == QMessageBox::Yes) {
            // The box holds the name of the result to load, so the present one must not be saved
            // under it. The automatic name avoids this and also the question about overwriting.
            m_bAutoResultName = true;
            onClickResultsSave();
            m_bAutoResultName = false;
        }
        m_pMultiModalityLV->clear();
        setResultsModifiedForSequence(false);
    }
    if (!m_pSeqDataset)
        return;
    loadNamedResult(strName, true);
}

// Ignores requests that concern another kind of index file. Unlike the Load button it does not ask
// about an unsaved result, and after a successful load it tells the sequence's window that the 3D
// view has changed.
void CHXVolumeVizPalette::loadResults(QString strIndexFile, QString strResultName)
{
    if (strIndexFile.compare(kIndexName, Qt::CaseInsensitive) != 0)
        return;
    if (CHXProcess::isProcessInProgress(kAcquisitionProcess)) {
        logEntry(QStringLiteral("Unable to load 3D Multi-Modality results - acquisition is in progress. Try again later."), 2);
        return;
    }
    setStatusHint(QStringLiteral("Loading 3D Multi-Modality results..."));
    if (!m_pSeqDataset)
        return;
    if (loadNamedResult(strResultName, false))
        if (CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(m_pSeqDataset.data()))
            pWindow->onSignal3DViewChanged(false);
}

void CHXVolumeVizPalette::onClickResultsDelete()
{
    const QString strName = m_pSavedResultsCB->currentText();
    if (CHXSMessageBox::warning(nullptr, CHXUtilityFns::getAppName(),
                                QStringLiteral("Are you sure you want to delete the results for %1?").arg(strName),
                                QMessageBox::Yes, QMessageBox::No | QMessageBox::Default)
        != QMessageBox::Yes)
        return;
    // The typed or chosen name is matched without regard to case against the tab's names, and the
    // spelling found there is passed to the index. A name that matches nothing ends with a log
    // entry, and no file is touched.
    QString strFound;
    for (const QString& s : m_pResultsTabControl->getMenuNames())
        if (s.compare(strName, Qt::CaseInsensitive) == 0)
            strFound = s;
    if (strFound.isEmpty()) {
        logEntry(QStringLiteral("File not found."), 3);
        return;
    }
    CHXSSequenceDataset* pSequence = m_pSeqDataset.data();
    // Called before the null test below, which works because xmlFolderOf gives an empty text when
    // there is no sequence.
    const QString strXml = xmlFolderOf(pSequence);
    if (!pSequence || strXml.isEmpty())
        return;
    // Only a plain file of the result folder is removed; a file already gone still lets the
    // entry go, an entry naming anything else stays.
    QString strError;
    if (!resultIndex(strXml).remove(strFound, strError)) {
        if (!strError.isEmpty())
            logEntry(strError, 3);
        return;
    }
    m_pResultsTabControl->updateSavedResultsForSelSeqId(m_strCurrentSeqID);
}

void CHXVolumeVizPalette::onChangeResultsName(const QString&)
{
    // Only the user's typing starts a rename: the box's own refills and selections set the text
    // too, and a Return meant for another control must not rename anything then. Each typed edit
    // takes the entry it is typed over, so an edit begun before a refill does not hold on to the
    // entry it began at.
    if (!CHXSResultsTabControl::isTypedName(m_pSavedResultsCB))
        return;
    m_nEditedResultIndex = m_pSavedResultsCB->currentIndex();
    m_bRenamePending = true;
}

// Completes or drops a rename begun in the name box. Escape puts the old entry back. Return or
// Enter renames, except that an empty text just brings the list back and a change of case alone
// does nothing: typing "fit a" over "Fit A" starts no rename.
void CHXVolumeVizPalette::keyPressEvent(QKeyEvent* pEvent)
{
    // A rename is pending only while the box shows the text the user typed: a refill of the box
    // (a save, a load, a new volume) or a name chosen from the list ends it.
    if (m_bRenamePending && !(m_pResultsTabControl && m_pResultsTabControl->showsTypedName()))
        m_bRenamePending = false;
    if (pEvent->key() == Qt::Key_Escape && m_bRenamePending) {
        m_pSavedResultsCB->setCurrentIndex(m_nEditedResultIndex);
        m_pSavedResultsCB->setEditText(m_pSavedResultsCB->itemText(m_nEditedResultIndex));
        m_bRenamePending = false;
    } else if ((pEvent->key() == Qt::Key_Return || pEvent->key() == Qt::Key_Enter) && m_bRenamePending) {
        const QString strText = m_pSavedResultsCB->currentText().trimmed();
        if (strText.isEmpty()) {
            m_pResultsTabControl->updateSavedResultsForSelSeqId(m_strCurrentSeqID);
        } else if (strText.compare(m_pSavedResultsCB->itemText(m_nEditedResultIndex), Qt::CaseInsensitive) != 0
                   && !renameSelectedResult()) {
            setStatusHint(QStringLiteral("Unable to rename 3D Multi-Modality result."));
            m_pSavedResultsCB->setCurrentIndex(m_nEditedResultIndex);
        }
        // The rename is over after Return whether or not it succeeded, so pressing Return again
        // does not repeat it until the user has typed once more.
        m_bRenamePending = false;
    }
    // Keys stay with the palette.
    pEvent->accept();
}

bool CHXVolumeVizPalette::renameSelectedResult()
{
    const QString strNew = m_pSavedResultsCB->currentText().trimmed();
    const QString strOld = m_pSavedResultsCB->itemText(m_nEditedResultIndex);
    CHXSSequenceDataset* pSequence = m_pSeqDataset.data();
    const QString strXml = xmlFolderOf(pSequence);
    const CHXResultIndex oResults = resultIndex(strXml);
    // An index that is missing or cannot be read is reported alike, before anything is renamed.
    if (!pSequence || strXml.isEmpty() || !oResults.indexReadable()) {
        logEntry(QStringLiteral("Unable to load result database file"), 1);
        infoBox(this, QStringLiteral("Unable to rename 3D Multi-Modality result."));
        return false;
    }
    // The stored spelling of the old name has to be fetched before the rename, since the index no
    // longer knows that name afterwards. It is needed below to see whether a 3D scene's restore
    // entry named this result.
    const QString strOldFound = oResults.menuName(strOld, Qt::CaseInsensitive);
    QString strError;
    const CHXResultIndex::RenameResult eRenamed = oResults.rename(strOld, strNew, strError);
    if (eRenamed == CHXResultIndex::NameTaken) {
        infoBox(this, strError);
        return false;
    }
    if (eRenamed != CHXResultIndex::Renamed) {
        if (!strError.isEmpty())
            infoBox(this, strError);
        return false;
    }
    m_pResultsTabControl->updateSavedResultsForSelSeqId(m_strCurrentSeqID);
    CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence);
    if (pWindow && pSequence->is3DSceneOnlySequence()) {
        CPLSequenceInfo* pInfo = pSequence->getSequenceInfo();
        CPLSection* pRestore = pInfo ? (*pInfo)[PLConstants::RESTORE_RESULTS_SECTION_KEY] : nullptr;
        QString strValue;
        // The restore entry follows the rename only when it named the result that was renamed; an
        // entry for another result stays. Without this step the scene would look for a name that
        // is gone from the index.
        if (pRestore && pRestore->getValue(kSectionTag, &strValue) == 0
            && strValue.compare(strOldFound, Qt::CaseInsensitive) == 0) {
            pRestore->setValue(kSectionTag, strNew);
            pInfo->saveFile(pSequence->getSequenceInfoPath() + QStringLiteral("SequenceInfo.txt"));
        }
    }
    setStatusHint(QStringLiteral(" 3D Multi-Modality result renamed."));
    return true;
}

// Returns true when the caller may go on and false when it should stop. With bCancel the user can
// stop the action, and a failed save stops it too. Without bCancel a failed save still returns
// true, and the result keeps its modified mark.
bool CHXVolumeVizPalette::askToSaveExistingResults(bool bCancel)
{
    if (m_pMultiModalityLV->topLevelItemCount() == 0 || !m_pResultsTabControl->getResultModifiedFlag())
        return true;
    const QString strText = QStringLiteral("Save 3D Multi-Modality result for sequence [%1]?").arg(m_strCurrentSeqID);
    if (CHXUtilityFns::getNoToAllClicked())
        return true;
    // There is room for one more button. Cancel takes it when the caller can be stopped; otherwise
    // No to All is offered, and only while all windows are being closed.
    int nThird = QMessageBox::NoButton;
    if (bCancel)
        nThird = QMessageBox::Cancel;
    else if (CHXUtilityFns::getCloseAllClicked())
        nThird = QMessageBox::NoToAll;
    // Sequence changes that the box's event loop delivers are ignored rather than handled half-way.
    setPaletteReady(false);
    const int nAnswer = CHXSMessageBox::warning(nullptr, CHXUtilityFns::getAppName(), strText, QMessageBox::Yes,
                                                QMessageBox::No | QMessageBox::Default, nThird);
    setPaletteReady(true);
    if (nAnswer == QMessageBox::Cancel || nAnswer == QMessageBox::Escape) {
        CHXSMessageBox::setCancelClicked(true);
        return false;
    }
    if (nAnswer == QMessageBox::Yes) {
        if (!saveWithAutomaticName())
            // An unsaved result stays marked as such.
            return !bCancel;
        clearResultsView();
        return true;
    }
    // No to All is remembered so that later calls return without a question. A plain No instead
    // empties the volume information in the record, after which holdsUnsavedResult no longer
    // reports this sequence.
    if (nAnswer == QMessageBox::NoToAll)
        CHXUtilityFns::setNoToAllClicked(true);
    else if (SVolVizControls* pControls = controls())
        pControls->m_oVolumeInfo.clear();
    setResultsModifiedForSequence(false);
    clearResultsView();
    return true;
}

// Saves without asking for a name or an overwrite. The flag is set for this one call and reset
// whatever the outcome; left on, it would make the next save by the user ignore the typed name.
// Unlike onClickResultsSave, it does not switch off the transform and crop tools.
bool CHXVolumeVizPalette::saveWithAutomaticName()
{
    m_bAutoResultName = true;
    const bool bSaved = saveResultsForSequence(m_strCurrentSeqID);
    m_bAutoResultName = false;
    if (bSaved)
        setResultsModifiedForSequence(false);
    return bSaved;
}

// Resets what the tab shows, its own modified flag included, but not the flag in the sequence's
// record. Callers that give up a result clear that one through setResultsModifiedForSequence
// first.
void CHXVolumeVizPalette::clearResultsView()
{
    m_pMultiModalityLV->clear();
    m_pResultsTabControl->setResultModifiedFlag(false);
    m_pResultsTabControl->updateSavedResultsForSelSeqId(m_strCurrentSeqID);
}

void CHXVolumeVizPalette::askToSaveExistingResults()
{
    // The request comes from the sequence it is about. A window can close while another one is in
    // front (a window manager's close does not make it active first): the question and the save
    // are then about the closing sequence's own unsaved result, kept in its own folder, and the
    // result of the sequence in front stays as it is.
    auto* pSequence = qobject_cast<CHXSSequenceDataset*>(sender());
    // A call without a sequence as its sender is taken to be about the current one. For another
    // sequence, workOnSequence makes it current for the time of the question, and only when it has
    // something unsaved.
    if (!pSequence || pSequence->getSequenceID().compare(m_strCurrentSeqID, Qt::CaseInsensitive) == 0)
        askToSaveCurrentResults();
    else if (holdsUnsavedResult(pSequence->getSequenceID()))
        workOnSequence(pSequence, [this] { askToSaveCurrentResults(); });
}

// An ordinary sequence just gets the question. For a sequence that is only a 3D scene, the restore
// entry, the closing state and an earlier No to All decide between asking, saving silently,
// dropping the result and leaving it for later.
void CHXVolumeVizPalette::askToSaveCurrentResults()
{
    if (m_strCurrentSeqID.isEmpty())
        return;
    CHXSSequenceDataset* pSequence = CHXSSequenceDataset::getSequenceDataset(m_strCurrentSeqID);
    if (!pSequence && m_pSeqDataset && m_pSeqDataset->getSequenceID() == m_strCurrentSeqID)
        pSequence = m_pSeqDataset.data();
    CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(pSequence);
    if (!pWindow || !pWindow->is3DSceneOnlySequence()) {
        askToSaveExistingResults(false);
        return;
    }
    // A 3D scene that was never saved and now closes has nowhere to keep a result.
    if (pWindow->isClosing() && sequenceFolder(pSequence).isEmpty()) {
        clearResultsView();
        return;
    }
    // A 3D scene keeps its result to restore it when it is opened again: once one is named in
    // its record, the user is asked; the first one is saved without a question. No to All,
    // answered to this or an earlier question of the closing windows, keeps it unsaved.
    QString strRestore;
    CPLSequenceInfo* pInfo = pSequence->getSequenceInfo();
    CPLSection* pRestore = pInfo ? (*pInfo)[PLConstants::RESTORE_RESULTS_SECTION_KEY] : nullptr;
    if (pRestore && pRestore->getValue(kSectionTag, &strRestore) == 0)
        askToSaveExistingResults(false);
    // Looked at again after the question. A successful save or a No has emptied the list, and
    // nothing is left to do. The code goes on when, for instance, no restore entry was there and
    // no question was asked.
    if (m_pMultiModalityLV->topLevelItemCount() == 0 || !m_pResultsTabControl->getResultModifiedFlag())
        return;
    if (noToAllAnswered()) {
        setResultsModifiedForSequence(false);
        clearResultsView();
        return;
    }
    // A closing window's request reaches the palettes one after another, and the palettes after
    // this one may still ask about the same sequence (its surface, for example), where No to All
    // can be answered. The silent save is left to the sequence's removal, which comes once every
    // question of the close has been answered and skips it after No to All (onSequenceRemoved).
    if (pWindow->isClosing())
        return;
    saveWithAutomaticName();
    clearResultsView();
}

// Both flags are needed: an earlier No to All counts only while the windows are being closed
// together.
bool CHXVolumeVizPalette::noToAllAnswered()
{
    return CHXUtilityFns::getCloseAllClicked() && CHXUtilityFns::getNoToAllClicked();
}

// Saves the shown result under an automatic name without asking, unless the sequence has no path
// or No to All was answered, and then empties the view in either case. The argument serves only
// for the path test, while the save works on the current sequence, so it has to be the current one
// and not null.
void CHXVolumeVizPalette::keepShownResult(CHXSSequenceDataset* pSequence)
{
    if (m_pMultiModalityLV->topLevelItemCount() == 0 || !m_pResultsTabControl
        || !m_pResultsTabControl->getResultModifiedFlag())
        return;
    if (!pSequence->getSequenceInfoPath().isEmpty() && !noToAllAnswered()) {
        m_bAutoResultName = true;
        onClickResultsSave();
        m_bAutoResultName = false;
    }
    m_pMultiModalityLV->clear();
    m_pResultsTabControl->setResultModifiedFlag(false);
    m_pResultsTabControl->updateSavedResultsForSelSeqId(m_strCurrentSeqID);
}

// Looks in the stored records, so it also works for a sequence that is not in front. The constant
// lookup adds no record for an unknown id, as the [] operator would.
bool CHXVolumeVizPalette::holdsUnsavedResult(const QString& strID) const
{
    const auto it = m_mapVolVizControls.constFind(strID);
    return it != m_mapVolVizControls.constEnd() && it->m_bVolumeLoaded && it->m_bResultsModified
           && !it->m_oVolumeInfo.isEmpty();
}

// Makes another sequence current while fWork runs and then brings the one in front back. If the
// sequence is current already, the work runs directly and nothing is switched.
void CHXVolumeVizPalette::workOnSequence(CHXSSequenceDataset* pSequence, const std::function<void()>& fWork)
{
    const QString strID = pSequence->getSequenceID();
    if (strID.compare(m_strCurrentSeqID, Qt::CaseInsensitive) == 0) {
        fWork();
        return;
    }
    // The question, the save and the Results tab read the current sequence's record, node and
    // window: for the work they are the given sequence's. The processing frame and the scripts
    // stay with the sequence in front.
    const QPointer<CHXSSequenceDataset> pFront = m_pSeqDataset;
    const QString strFront = m_strCurrentSeqID;
    m_pSeqDataset = pSequence;
    m_strCurrentSeqID = strID;
    if (m_pResultsTabControl) {
        const SVolVizControls& c = m_mapVolVizControls[strID];
        m_pResultsTabControl->setResultModifiedFlag(c.m_bVolumeLoaded && c.m_bResultsModified);
    }
    // The list has to be filled and the tab's flag set before the work runs, because the save
    // question reads these two to decide whether there is anything to save.
    updateResultsView();
    if (m_pResultsTabControl)
        m_pResultsTabControl->updateSavedResultsForSelSeqId(strID);
    fWork();
    // A notice that made another sequence current meanwhile stands.
    if (m_pSeqDataset != pSequence || m_strCurrentSeqID != strID)
        return;
    m_pSeqDataset = pFront;
    // The guarded pointer turns null if the sequence in front was destroyed during the work. The
    // id is then emptied as well, so that the sequence and its id still belong together.
    m_strCurrentSeqID = pFront ? strFront : QString();
    refreshControls();
}

// ---- transfer-function files ------------------------------------------------------------------------

bool CHXVolumeVizPalette::saveTransferPoints(QString strPath)
{
    // Writes the same three blocks as a result file, inside the same data element, so
    // loadTransferPointsFromXML reads both kinds of file. Volume files, matrix and crop box are
    // left out.
    CPLResultXMLWrapper oWriter;
    if (!oWriter.createXMLFile(strPath, QStringLiteral("2.0"), true)) {
        logEntry(QStringLiteral("Unable to create xml file to save Transfer Points"), 3);
        return false;
    }
    saveVersionInformation(oWriter);
    oWriter.writeOpenTag(kData);
    SaveTransferPointsToXML(oWriter);
    oWriter.closeOpenTag(kData);
    oWriter.closeOpenTag(QStringLiteral("HX.Analysis.Data"));
    // Saved only when the file landed on disk.
    return oWriter.close();
}

// Loads a transfer function alone. This is a change made by the user, so the result is marked as
// modified. The folder is remembered for the next Open dialog only after a successful load; a
// failed one keeps the earlier folder.
bool CHXVolumeVizPalette::loadTransferPointsFile(const QString& strPath)
{
    CPLResultXMLWrapper oReader;
    if (!oReader.loadXMLFile(strPath) || !loadTransferPointsFromXML(oReader)) {
        logEntry(QStringLiteral("Loading Transfer Points failed."), 1);
        return false;
    }
    markResultsTabModified();
    m_strTransferPointsFolder = QFileInfo(strPath).absolutePath();
    return true;
}

void CHXVolumeVizPalette::onClickTrnsPointsOpenBtn()
{
    if (CHXProcess::getDisableUserInteraction())
        return;
    const QString strPath = CHXSFileDialog::getFileNameInFolder(nullptr, tr("Choose a file to open"), m_strTransferPointsFolder,
                                                                QStringLiteral("Transfer Function Files (*.tfn)"), false);
    if (strPath.isEmpty())
        return;
    // Checked before the load so that the user gets a message about missing read permission rather
    // than the general entry about a failed load.
    if (!QFileInfo(strPath).isReadable()) {
        CHXSErrorHandler::errorMessage(this, HXS_NO_READ_PERMISSION, QString());
        return;
    }
    // Lets waiting events run after the file dialog, while user input is held back so that no
    // second action can start before the load.
    hxtoolkit::processEvents(hxtoolkit::ServedEvents::ExceptUserInput);
    loadTransferPointsFile(strPath);
}

void CHXVolumeVizPalette::onClickTrnsPointsSaveBtn()
{
    QString strPath;
    // Any answer but 0 means there is no file to write, and the function ends without a log entry.
    // After a real attempt, success and failure are both logged.
    if (CHXSFileDialog::getSaveFileName(nullptr, tr("Save Transfer points?"), strPath,
                                        {QStringLiteral("Transfer Function Files (*.tfn)")}, {QStringLiteral("tfn")})
        != 0)
        return;
    if (saveTransferPoints(strPath))
        logEntry(QStringLiteral("Saved Transfer Points in:") + strPath, 1);
    else
        logEntry(QStringLiteral("Saving Transfer Points failed."), 1);
}
