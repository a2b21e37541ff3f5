#include "app/Credentials.h"

#include <sodium.h>

#include <QByteArray>
#include <atomic>
#include <mutex>

namespace mv::app {

namespace {

std::atomic<CredentialCost> g_cost{CredentialCost::Interactive};
std::atomic<quint64> g_verifications{0};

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
    ++g_verifications;
    const int rc =
        crypto_pwhash_str_verify(stored.constData(), secret.constData(), size_t(secret.size()));
    sodium_memzero(secret.data(), size_t(secret.size()));
    return rc == 0;
}

bool VerifyDummyCredential(const QString& password) {
    // One per cost, so that the work matches the credentials made under that cost.
    static std::mutex mutex;
    static QString dummies[2];
    QString dummy;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        QString& d = dummies[g_cost == CredentialCost::Minimum ? 1 : 0];
        if (d.isEmpty()) {
            // A password nobody can type: random bytes, never kept.
            unsigned char noise[32];
            if (SodiumReady()) randombytes_buf(noise, sizeof noise);
            d = MakeCredential(QString::fromLatin1(
                QByteArray(reinterpret_cast<char*>(noise), sizeof noise).toBase64()));
            sodium_memzero(noise, sizeof noise);
        }
        dummy = d;
    }
    VerifyCredential(password, dummy);
    return false;
}

quint64 CredentialVerifications() { return g_verifications; }

}  // namespace mv::app
