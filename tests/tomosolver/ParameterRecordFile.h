#pragma once
// A solver's parameters written to a file as an analysis record holds them, for the tests that
// read them back through the solver's own reader.

#include "hxformats/xml/PLXMLWriter.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QString>

#include <functional>

namespace tomotest {

/// Writes \a path as \a root / "HX3.0.<kind>.Data" / "HX3.0.<kind>.Parameters" (with
/// \a attributes) around what \a writeElement writes. Call through ASSERT_NO_FATAL_FAILURE.
inline void writeParameterRecord(const QString& path, const QString& root, const QString& kind, const AttrMap& attributes,
                                 const std::function<void(CPLXMLWriter*)>& writeElement)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    CPLXMLWriter writer(&file);
    const QString data = QStringLiteral("HX3.0.") + kind + QStringLiteral(".Data");
    const QString parameters = QStringLiteral("HX3.0.") + kind + QStringLiteral(".Parameters");
    writer.writeOpenTag(root);
    writer.writeOpenTag(data);
    writer.writeOpenTag(parameters, attributes);
    writeElement(&writer);
    writer.writeCloseTag(parameters);
    writer.writeCloseTag(data);
    writer.writeCloseTag(root);
    ASSERT_FALSE(writer.hasWriteError());
}

} // namespace tomotest
