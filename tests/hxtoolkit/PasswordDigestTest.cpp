// Salted password digests and the legacy MD5 form.

#include "hxtoolkit/utility/HXPasswordDigest.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"

#include "ToolkitTestSupport.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRegularExpression>

using namespace hxtoolkit;

// The stored text has four fields separated by '$': scheme, iteration count, salt and key. 32 hex
// digits are a 16-byte salt and 64 are a 32-byte key, both in lower case.
TEST(PasswordDigestTest, MakePasswordDigest_Password_SaltedFormVerifies)
{
    const QString digest = makePasswordDigest(QStringLiteral("s3cret"));
    // Each separator is escaped because a bare '$' is an end anchor in a regular expression. The
    // anchors at both ends make an extra field or a trailing newline-free suffix fail the match.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^pbkdf2-sha256\\$100000\\$[0-9a-f]{32}\\$[0-9a-f]{64}$"))
                    .match(digest)
                    .hasMatch())
        << qPrintable(digest);
    EXPECT_FALSE(digest.contains(QStringLiteral("s3cret")));
    EXPECT_TRUE(verifyPassword(QStringLiteral("s3cret"), digest));
    EXPECT_FALSE(verifyPassword(QStringLiteral("S3cret"), digest));
    EXPECT_FALSE(isLegacyPasswordDigest(digest));
    // A second digest of the same password differs, so digests can't be compared as text; a check
    // has to go through verifyPassword.
    EXPECT_NE(makePasswordDigest(QStringLiteral("s3cret")), digest); // fresh salt each time
}

TEST(PasswordDigestTest, VerifyPassword_StoredForms_Table)
{
    const QString md5 = getMD5String(QStringLiteral("abc"));
    // An empty stored text matches an empty password and nothing else. The two broken
    // pbkdf2-sha256 rows are not legacy although they can't be verified, while "garbage" counts as
    // legacy and still matches nothing.
    const struct {
        QString typed;
        QString stored;
        bool matches;
        bool legacy;
    } cases[] = {
        {QStringLiteral("abc"), md5, true, true},
        {QStringLiteral("abc"), md5.toUpper(), true, true},
        {QStringLiteral("abd"), md5, false, true},
        {QString(), getMD5String(QString()), true, true},
        {QString(), QString(), true, true},
        {QStringLiteral("x"), QString(), false, true},
        {QStringLiteral("abc"), QStringLiteral("pbkdf2-sha256$x$00$11"), false, false},
        {QStringLiteral("abc"), QStringLiteral("pbkdf2-sha256$999999999$00$11"), false, false},
        {QStringLiteral("abc"), QStringLiteral("garbage"), false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(verifyPassword(c.typed, c.stored), c.matches) << qPrintable(c.stored);
        EXPECT_EQ(isLegacyPasswordDigest(c.stored), c.legacy) << qPrintable(c.stored);
    }
}

// A digest with the right key but an iteration count outside the band the program writes fails:
// whoever can write a profile can neither make every log-on spin nor plant a cheap digest.
TEST(PasswordDigestTest, VerifyPassword_IterationCountOutsideTheBand_Fails)
{
    const QByteArray salt = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    // The key is really derived with the given count, so the password is right in every row and a
    // refusal can come only from the count itself.
    auto digest = [&](int iterations) {
        const QByteArray key = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, QByteArray("abc"), salt,
                                                                  iterations, 32);
        return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
            .arg(iterations)
            .arg(QString::fromLatin1(salt.toHex()), QString::fromLatin1(key.toHex()));
    };
    // Both ends of the band are inclusive: 10000 and 1000000 pass, 9999 and 1000001 fail. The
    // 100000 that makePasswordDigest writes lies inside.
    const struct {
        int iterations;
        bool accepted;
    } cases[] = {{1000, false}, {9999, false}, {10000, true}, {100000, true}, {1000000, true}, {1000001, false}};
    for (const auto& c : cases)
        EXPECT_EQ(verifyPassword(QStringLiteral("abc"), digest(c.iterations)), c.accepted) << c.iterations;
}
