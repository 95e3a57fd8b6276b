#pragma once
/// \brief A generated acquisition folder for the correction and calibration tests: the record's
/// sections and the images are given by the test, written as "ClickInfo.txt" and TIFF files into a
/// temporary folder under a temporary program-data root, and loaded into a real dataset.

#include "CorrectionTestSupport.h"

#include "hxcore/corrections/HXSImgCorrections.h"
#include "hxcore/dataset/HXSDataset.h"

#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxformats/constants/PLConstants.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <memory>

namespace corrtest {

class AcquisitionFolder
{
public:
    explicit AcquisitionFolder(const QString& clickNumber = QStringLiteral("CORR20240101120000"))
        : m_clickNumber(clickNumber)
    {
        m_folder = m_log.root() + QStringLiteral("/") + clickNumber;
        QDir().mkpath(m_folder);
        section(QStringLiteral("ClickNumber"), QString(), {QStringLiteral("ClickInfoType=SingleClick")});
    }

    /// Adds entries ("key=value") to a section, creating it (with \a name as its head-line name).
    void section(const QString& key, const QString& name, const QStringList& entries)
    {
        if (!m_order.contains(key)) {
            m_order.append(key);
            m_names[key] = name;
        }
        m_entries[key] += entries;
    }

    /// Adds an image of a kind with its section (named after the file) and entries.
    void image(tag_eimagetype type, const CILImage& image, const QStringList& entries)
    {
        const QString file = fileNames().value(type);
        section(HXSGlobalConstants::g_strImageSections[type], file, entries);
        ASSERT_TRUE(image.saveAsTIFF((m_folder + QLatin1Char('/') + file)));
    }

    /// Writes an extra file (a blemish map, ...) into the folder.
    void file(const QString& name, const CILImage& image)
    {
        ASSERT_TRUE(image.saveAsTIFF((m_folder + QLatin1Char('/') + name)));
    }

    /// Writes the record and loads the folder into a new dataset. The corrections that loading
    /// applies are taken away again: the working image is the luminescent image and every correction
    /// flag is "0".
    std::unique_ptr<CHXSDataset> load()
    {
        auto dataset = loadAsIs();
        applyFLBkgSubtraction(false, dataset.get());
        return dataset;
    }

    /// Writes the record and loads the folder into a new dataset as loading leaves it.
    std::unique_ptr<CHXSDataset> loadAsIs()
    {
        QString text;
        for (const QString& key : m_order) {
            text += QStringLiteral("*** %1:\t%2\n").arg(key, key == QLatin1String("ClickNumber") ? m_clickNumber : m_names[key]);
            for (const QString& e : m_entries[key]) {
                const int eq = e.indexOf(QLatin1Char('='));
                text += e.left(eq) + QStringLiteral(":\t") + e.mid(eq + 1) + QLatin1Char('\n');
            }
            text += QLatin1Char('\n');
        }
        QFile f(m_folder + QStringLiteral("/ClickInfo.txt"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toLatin1());
        f.close();
        auto dataset = std::make_unique<CHXSDataset>();
        const ESTATUS status = dataset->loadDataset(m_folder + QStringLiteral("/ClickInfo.txt"), nullptr, false, false);
        EXPECT_EQ(status, HXS_NO_PROBLEM);
        return dataset;
    }

    QString folder() const { return m_folder; }
    LogCapture& log() { return m_log; }

private:
    static QMap<int, QString> fileNames()
    {
        return {{HXS_IMAGE_PHOTOGRAPHIC, QStringLiteral("photograph.TIF")},
                {HXS_IMAGE_LUMINESCENT, QStringLiteral("luminescent.TIF")},
                {HXS_IMAGE_READBIAS, QStringLiteral("readbias.TIF")},
                {HXS_IMAGE_DARKCHARGE, QStringLiteral("DarkChargeImage.TIF")},
                {HXS_IMAGE_READBIASONLY, QStringLiteral("readbiasonly.TIF")},
                {HXS_IMAGE_REFERENCE, QStringLiteral("reference.TIF")},
                {HXS_IMAGE_STRUCTURE, QStringLiteral("structure.TIF")},
                {HXS_IMAGE_FL_BACKGROUND, QStringLiteral("fluorescentbkg.TIF")},
                {HXS_IMAGE_FL_REFERENCE, QStringLiteral("fluorescentreference.TIF")}};
    }

    LogCapture m_log;
    QString m_clickNumber;
    QString m_folder;
    QStringList m_order;
    QMap<QString, QString> m_names;
    QMap<QString, QStringList> m_entries;
};

} // namespace corrtest
