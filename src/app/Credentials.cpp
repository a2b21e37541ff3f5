#include "app/Credentials.h"

#include <sodium.h>

#include <QByteArray>
#include <atomic>

namespace mv::app {

namespace {

std::atomic<CredentialCost> g_cost{CredentialCost::Interactive};

bool SodiumReady() {
    // sodium_init is safe to call again; it answers 1 once it has run before.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

constexpr char kPrefix[] = "$argon2id$";

}  // namespace

void SetCredentialCost(CredentialCost cost) { g_cost = cost; }

CredentialCost GetCredentialCost() { return g_cost; }

QString MakeCredential(const QString& password) {
    if (!SodiumReady()) return {};
    const bool minimum = g_cost == CredentialCost::Minimum;
    const unsigned long long ops =
        minimum ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const size_t mem = minimum ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    QByteArray secret = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    const int rc = crypto_pwhash_str_alg(out, secret.constData(), size_t(secret.size()), ops, mem,
                                         crypto_pwhash_ALG_ARGON2ID13);
    sodium_memzero(secret.data(), size_t(secret.size()));
    if (rc != 0) return {};
    return QString::fromLatin1(out);
}

bool VerifyCredential(const QString& password, const QString& credential) {
    if (!SodiumReady()) return false;
    const QByteArray stored = credential.toLatin1();
    // The verifier wants a NUL-terminated string shorter than STRBYTES; anything that is not
    // an Argon2id string is refused before it is parsed.
    // A NUL inside would let the verifier read only the part before it.
    if (credential.size() >= int(crypto_pwhash_STRBYTES) || !stored.startsWith(kPrefix) ||
        stored.contains('\0') || QString::fromLatin1(stored) != credential)
        return false;
    QByteArray secret = password.toUtf8();
    const int rc =
        crypto_pwhash_str_verify(stored.constData(), secret.constData(), size_t(secret.size()));
    sodium_memzero(secret.data(), size_t(secret.size()));
    return rc == 0;
}

}  // namespace mv::app
