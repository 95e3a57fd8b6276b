// Which stored digests the master password file accepts as well formed, against what verifies.

#include "hxtoolkit/utility/HXPasswordDigest.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QPasswordDigestor>

using namespace hxtoolkit;

namespace {

QString salted(const QString& scheme, int iterations, const QByteArray& salt, int keyBytes)
{
    const QByteArray key =
        QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, QByteArray("abc"), salt, iterations, keyBytes);
    return QStringLiteral("%1$%2$%3$%4")
        .arg(scheme)
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toHex()), QString::fromLatin1(key.toHex()));
}

} // namespace

// A well-formed salted digest is one verifyPassword can check: it verifies with the right password
// exactly when it is well formed. The legacy MD5 form is always well formed.
TEST(PasswordDigestFormTest, IsWellFormed_StoredForms_AgreesWithVerify)
{
    const QByteArray salt = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    const QString scheme = QStringLiteral("pbkdf2-sha256");
    const QString good = salted(scheme, 10000, salt, 32);
    const struct {
        QString stored;
        bool wellFormed;
        bool legacy;
    } cases[] = {
        {good, true, false},
        {makePasswordDigest(QStringLiteral("abc")), true, false},
        {getMD5String(QStringLiteral("abc")), true, true},
        {getMD5String(QStringLiteral("abc")).toUpper(), true, true},
        {salted(QStringLiteral("pbkdf2-sha1"), 10000, salt, 32), false, false},
        {salted(scheme, 9999, salt, 32), false, false},
        {salted(scheme, 1000001, salt, 32), false, false},
        {salted(scheme, 10000, salt, 16), false, false},
        {salted(scheme, 10000, QByteArray(), 32), false, false},
        {good + QStringLiteral("$00"), false, false},
        {good.section(QLatin1Char('$'), 0, 2), false, false},
        {QStringLiteral("pbkdf2-sha256$ten$00$11"), false, false},
        {QStringLiteral("garbage"), false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isWellFormedPasswordDigest(c.stored), c.wellFormed) << qPrintable(c.stored);
        if (!c.legacy) {
            EXPECT_EQ(verifyPassword(QStringLiteral("abc"), c.stored), c.wellFormed) << qPrintable(c.stored);
        }
    }
}
