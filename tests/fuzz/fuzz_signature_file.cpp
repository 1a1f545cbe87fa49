// The update's signature file and the trust anchor's key list: only the one true signature of
// exactly these bytes passes.
#include "FuzzSupport.h"

#include "logic/TrustAnchor.h"

#include <sodium.h>

namespace {

// The signing key pair is derived from a fixed seed, so every run signs with the same key. Failing
// library setup ends the run.
struct Keys {
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    Keys() {
        if (sodium_init() < 0)
            fuzz::fail("sodium_init");
        unsigned char seed[crypto_sign_SEEDBYTES] = {7};
        crypto_sign_seed_keypair(pk, sk, seed);
    }
};

const Keys& keys() {
    // A function-local static builds the key pair once, on first use, and shares it across all
    // inputs.
    static const Keys k;
    return k;
}

// Builds the signature file: a detached Ed25519 signature of the message, written as Base64 text.
QByteArray signatureFile(const QByteArray& message) {
    unsigned char sig[crypto_sign_BYTES];
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(message.constData()),
                         quint64(message.size()), keys().sk);
    return QByteArray(reinterpret_cast<const char*>(sig), sizeof sig).toBase64();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const QByteArray candidate = in.piece();
    const QString setting = QString::fromLatin1(in.piece());
    const QByteArray message = in.rest();

    const QByteArray pk(reinterpret_cast<const char*>(keys().pk), crypto_sign_PUBLICKEYBYTES);
    // The anchor is configured with the Base64 of the one public key, so it must hold exactly one
    // key.
    const TrustAnchor anchor = TrustAnchor::fromSetting(QString::fromLatin1(pk.toBase64()));
    FUZZ_CHECK(anchor.isValid() && anchor.keys().size() == 1, QString());

    const QByteArray genuine = signatureFile(message);
    FUZZ_CHECK(anchor.verify(message, genuine), QString::fromLatin1(genuine));
    // A single trailing newline after the signature file is accepted.
    FUZZ_CHECK(anchor.verify(message, genuine + "\n"), QString::fromLatin1(genuine));
    // Any candidate that verifies must equal the genuine file once one trailing newline is cut, so
    // no other encoding or signature passes.
    if (anchor.verify(message, candidate)) {
        QByteArray line = candidate;
        if (line.endsWith('\n'))
            line.chop(1);
        FUZZ_CHECK(line == genuine, QString::fromLatin1(candidate));
    }
    // An anchor built from an empty setting verifies nothing.
    FUZZ_CHECK(!TrustAnchor::fromSetting(QString()).verify(message, candidate), QString());

    const QByteArray decoded = TrustAnchor::decodeBase64(candidate, crypto_sign_BYTES);
    // Decoding either fails with an empty result or gives exactly 64 bytes whose canonical Base64
    // is the candidate itself. Padding or line variants are refused.
    FUZZ_CHECK(decoded.isEmpty() || (decoded.size() == crypto_sign_BYTES && decoded.toBase64() == candidate),
               QString::fromLatin1(candidate));

    // A key list from the setting: whole or nothing, each key exactly 32 bytes.
    const TrustAnchor configured = TrustAnchor::fromSetting(setting);
    for (const QByteArray& key : configured.keys())
        FUZZ_CHECK(key.size() == crypto_sign_PUBLICKEYBYTES, setting);
    // An invalid key list must reject even the genuine signature, so a partly readable setting
    // grants no trust.
    if (!configured.isValid())
        FUZZ_CHECK(!configured.verify(message, genuine), setting);
    return 0;
}
