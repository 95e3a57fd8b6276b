#pragma once
/// \brief Salted password digests for user and master passwords.
///
/// Passwords are never stored: only "pbkdf2-sha256$<iterations>$<salt hex>$<key hex>", a
/// PBKDF2-HMAC-SHA256 digest over the password's UTF-8 bytes with 16 random salt bytes. Files
/// written by earlier versions hold a bare 32-hex MD5 digest of the Latin-1 bytes; such a value is
/// accepted for verification only, and its owner replaces it with a new digest at the next
/// successful login. An empty stored value means that no password was set: only the empty
/// password matches it. Digests are compared in constant time.

#include "hxtoolkit_export.h"

#include <QString>

namespace hxtoolkit {

/// Iterations used for new digests.
constexpr int kPasswordIterations = 100000;

/// A new salted digest of \a password.
HXTOOLKIT_EXPORT QString makePasswordDigest(const QString& password);

/// True when \a password matches \a storedDigest (salted form, legacy MD5 form, or empty).
HXTOOLKIT_EXPORT bool verifyPassword(const QString& password, const QString& storedDigest);

/// True when \a storedDigest is a digest this program can verify: a legacy 32-hex MD5 digest or a
/// salted digest whose iteration count lies in the accepted band.
HXTOOLKIT_EXPORT bool isWellFormedPasswordDigest(const QString& storedDigest);

/// True when \a storedDigest is not in the salted form and should be replaced after a
/// successful verification (legacy MD5 digests and the empty value).
HXTOOLKIT_EXPORT bool isLegacyPasswordDigest(const QString& storedDigest);

} // namespace hxtoolkit
