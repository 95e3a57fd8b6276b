#pragma once
/// \brief Helpers of the correction and calibration tests: small images from value tables, a
/// temporary program-data folder with an activity log whose posted entries are collected, and
/// acquisition records built from section texts.

#include "hximage/CILImage.h"
#include "hxtest/PostedLogEntries.h"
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
class LogCapture : public hxtest::PostedLogEntries {
public:
    QString root() const { return folder(); }
};

} // namespace corrtest
