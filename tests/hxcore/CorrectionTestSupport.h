#pragma once
/// \brief Helpers of the correction and calibration tests: small images from value tables, a
/// temporary program-data folder with an activity log whose posted entries are collected, and
/// acquisition records built from section texts.

#include "hximage/CILImage.h"
#include "hxtest/TestMain.h"

#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/common/PLPlatform.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/log/CHXSLogEvent.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPair>
#include <QStringList>
#include <QTemporaryDir>

#include <cstring>
#include <initializer_list>
#include <vector>

namespace corrtest {

/// An image of \a type with the values given row by row.
inline CILImage makeImage(HXSDataTypes type, long width, long height, const std::vector<double>& values)
{
    CILImage image;
    EXPECT_TRUE(image.InitWithType(type, width, height));
    for (long y = 0; y < height; ++y)
        for (long x = 0; x < width; ++x)
            image.setValue(y, x, values.at(static_cast<std::size_t>(y * width + x)));
    image.RefreshImageStats();
    return image;
}

/// An image of \a type filled with one value.
inline CILImage filledImage(HXSDataTypes type, long width, long height, double value)
{
    CILImage image;
    EXPECT_TRUE(image.InitWithType(type, width, height));
    image.setConstData(value);
    image.RefreshImageStats();
    return image;
}

inline double at(const CILImage& image, long x, long y)
{
    double v = 0.0;
    image.getValue(y, x, v);
    return v;
}

/// Adds entries ("key=value") to a section of the record, creating the section when missing.
inline void addSection(CPLClickInfo& record, const QString& section, const QStringList& entries)
{
    CPLSection* target = record[section];
    if (!target) {
        target = new CPLSection(section, section);
        ASSERT_EQ(record.addSection(target), HXS_NO_PROBLEM);
        ASSERT_EQ(record[section], target);
    }
    for (const QString& e : entries) {
        const int eq = e.indexOf(QLatin1Char('='));
        target->addKeyValue(e.left(eq), e.mid(eq + 1));
    }
}

/// A temporary program-data folder with a running activity log; posted entries are collected
/// instead of written.
class LogCapture : public QObject
{
public:
    LogCapture()
    {
        hxformats::setApplicationSupportRoot(m_dir.path());
        beginLog(QStringLiteral("Helvix test"));
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~LogCapture() override
    {
        QCoreApplication::instance()->removeEventFilter(this);
        QCoreApplication::sendPostedEvents(nullptr, CHXSLogEvent::EventType);
        closeLog();
        hxformats::setApplicationSupportRoot(hxtest::suiteSupportRoot());
    }
    /// The entries posted so far as (type, message).
    QList<QPair<long, QString>> entries()
    {
        QCoreApplication::sendPostedEvents(nullptr, CHXSLogEvent::EventType);
        return m_entries;
    }
    bool contains(const QString& text, long type)
    {
        for (const auto& e : entries())
            if (e.first == type && e.second == text)
                return true;
        return false;
    }
    void clear()
    {
        entries();
        m_entries.clear();
    }
    QString root() const { return m_dir.path(); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == CHXSLogEvent::EventType) {
            auto* e = static_cast<CHXSLogEvent*>(event);
            m_entries.append(qMakePair(e->logType(), e->logMessage()));
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QTemporaryDir m_dir;
    QList<QPair<long, QString>> m_entries;
};

} // namespace corrtest
