#include "hxtoolkit/utility/HXPasswordDigest.h"

#include "hxtoolkit/utility/HXUtilityFunctions.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>

namespace hxtoolkit {

namespace {

const QString kScheme = QStringLiteral("pbkdf2-sha256");
/// Iteration counts accepted from a stored digest: a band around what this program writes. Anyone
/// who can write a profile must not be able to make every log-on spin (a count far above) or to
/// plant a digest that is cheap to attack (a count far below); anything else fails the check.
constexpr int kMinStoredIterations = 10000;
constexpr int kMaxStoredIterations = 1000000;
static_assert(kPasswordIterations >= kMinStoredIterations && kPasswordIterations <= kMaxStoredIterations,
              "the program must accept the digests it writes");
constexpr int kSaltBytes = 16;
constexpr int kKeyBytes = 32;

bool constantTimeEquals(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

QByteArray derive(const QString& password, const QByteArray& salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                              iterations, kKeyBytes);
}

bool isLegacyMd5(const QString& stored)
{
    static const QRegularExpression hex32(QStringLiteral("^[0-9a-fA-F]{32}$"));
    return hex32.match(stored).hasMatch();
}

/// Splits a salted digest "scheme$iterations$salt$key" into its parts; false unless the scheme is
/// ours, the count lies in the accepted band, the salt is not empty and the key has our length.
bool parseSalted(const QString& stored, int& iterations, QByteArray& salt, QByteArray& key)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts.at(0) != kScheme)
        return false;
    bool ok = false;
    iterations = parts.at(1).toInt(&ok);
    if (!ok || iterations < kMinStoredIterations || iterations > kMaxStoredIterations)
        return false;
    salt = QByteArray::fromHex(parts.at(2).toLatin1());
    key = QByteArray::fromHex(parts.at(3).toLatin1());
    return !salt.isEmpty() && key.size() == kKeyBytes;
}

} // namespace

QString makePasswordDigest(const QString& password)
{
    QByteArray salt(kSaltBytes, '\0');
    for (int i = 0; i < kSaltBytes; ++i)
        salt[i] = static_cast<char>(QRandomGenerator::system()->bounded(256));
    const QByteArray key = derive(password, salt, kPasswordIterations);
    return QStringLiteral("%1$%2$%3$%4")
        .arg(kScheme)
        .arg(kPasswordIterations)
        .arg(QString::fromLatin1(salt.toHex()), QString::fromLatin1(key.toHex()));
}

bool verifyPassword(const QString& password, const QString& storedDigest)
{
    if (storedDigest.isEmpty())
        return password.isEmpty();
    if (isLegacyMd5(storedDigest)) {
        const QByteArray typed = getMD5String(password).toLatin1();
        return constantTimeEquals(typed, storedDigest.toLower().toLatin1());
    }
    int iterations = 0;
    QByteArray salt;
    QByteArray key;
    if (!parseSalted(storedDigest, iterations, salt, key))
        return false;
    return constantTimeEquals(derive(password, salt, iterations), key);
}

bool isWellFormedPasswordDigest(const QString& storedDigest)
{
    if (isLegacyMd5(storedDigest))
        return true;
    int iterations = 0;
    QByteArray salt;
    QByteArray key;
    return parseSalted(storedDigest, iterations, salt, key);
}

bool isLegacyPasswordDigest(const QString& storedDigest)
{
    return !storedDigest.startsWith(kScheme + QLatin1Char('$'));
}

} // namespace hxtoolkit
