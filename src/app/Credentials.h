#pragma once

#include <QString>

// Login credentials: Argon2id strings (libsodium) with their own random salt, never the
// password itself. A credential fits the 255-byte password column of table Security.
namespace mv::app {

// How much work one hash costs. The program uses Interactive; tests choose Minimum so that
// a run stays fast. Both produce strings that verify under either setting.
enum class CredentialCost { Interactive, Minimum };
void SetCredentialCost(CredentialCost cost);
CredentialCost GetCredentialCost();

// A new credential for password with a fresh random salt; empty when none could be made
// (out of memory).
QString MakeCredential(const QString& password);

// True only when credential is a well-formed Argon2id string and password hashes to it.
// Anything else (empty, the first-run marker, a plain text, a cut string) never verifies.
bool VerifyCredential(const QString& password, const QString& credential);

// Hashes password against a fixed credential of no account, so that a login with a name that
// does not exist costs what a wrong password costs. Never true. The credential is made once,
// at first use, with the cost set then.
bool VerifyDummyCredential(const QString& password);

// How many passwords have been hashed for a verification since the program started.
quint64 CredentialVerifications();

}  // namespace mv::app
