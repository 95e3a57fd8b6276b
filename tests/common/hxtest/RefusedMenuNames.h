#pragma once
/// \brief Menu names that a result index would read back as another name, and the message that
/// refuses each, for the save and rename tests of every palette that keeps an index.
///
/// The index reads a value cut at its first '#' and line by line, and is written in Latin-1: a
/// name holding '#', CR, LF or a character outside Latin-1 is refused at saving and at renaming
/// with the character named (CHXResultIndex::nameRefusal gives the message).

#include <QList>
#include <QString>

namespace hxtest {

struct RefusedMenuName {
    const char* what;
    QString name;
    QString message;
};

inline QList<RefusedMenuName> refusedMenuNames()
{
    const QString strMessage = QStringLiteral("A result name cannot hold the character %1. Please choose a different name.");
    return {
        {"hash", QStringLiteral("Scan #2"), strMessage.arg(QStringLiteral("\"#\""))},
        {"carriage return", QStringLiteral("Scan\r2"), strMessage.arg(QStringLiteral("carriage return (CR)"))},
        {"line feed", QStringLiteral("Scan\n2"), strMessage.arg(QStringLiteral("line feed (LF)"))},
        {"outside Latin-1", QStringLiteral("Maus ") + QChar(0x9f20), strMessage.arg(QStringLiteral("\"") + QChar(0x9f20) + QStringLiteral("\""))},
    };
}

} // namespace hxtest
