// The CNG and Crypt32 back-end of the release-signing key. Key files are the ones the OpenSSL
// back-end reads and writes: the private key as PKCS #8 PEM with LF line ends, the public key as
// SubjectPublicKeyInfo PEM with CRLF line ends.
#include <windows.h>
#include <bcrypt.h>
#include <wincrypt.h>

#include <cstring>
#include <stdexcept>

#include "base64.h"
#include "infra/errors.h"
#include "infra/handles.h"
#include "infra/sha256_portable.h"
#include "infra/signature.h"
#include "rsa_key_der.h"
#include "signing.h"

namespace vk::publish {

struct SigningKey::Backend {
    // Declared first so that it is closed after the key that belongs to it.
    UniqueAlgorithmProvider provider;
    UniqueCryptoKey key;
};

namespace {

constexpr ULONG kKeyBits = 3072;
constexpr std::size_t kPemLineLength = 64;
constexpr char kNotRsa3072[] = "the signing key must be an RSA key of 3072 bits";

UniqueAlgorithmProvider OpenRsa() {
    BCRYPT_ALG_HANDLE provider = nullptr;
    CheckStatus(BCryptOpenAlgorithmProvider(&provider, BCRYPT_RSA_ALGORITHM, nullptr, 0), "RSA");
    return UniqueAlgorithmProvider(provider);
}

std::string ExportKey(BCRYPT_KEY_HANDLE key, const wchar_t* type) {
    ULONG size = 0;
    CheckStatus(BCryptExportKey(key, nullptr, type, nullptr, 0, &size, 0), "RSA key export");
    std::string blob(size, '\0');
    CheckStatus(BCryptExportKey(key, nullptr, type, reinterpret_cast<PUCHAR>(blob.data()), size, &size, 0),
                "RSA key export");
    blob.resize(size);
    return blob;
}

std::string WithoutLeadingZeros(const std::string& number) {
    const std::size_t first = number.find_first_not_of('\0');
    return first == std::string::npos ? std::string() : number.substr(first);
}

// BCRYPT_RSAFULLPRIVATE_BLOB: the header, then e, n, p, q, dp, dq, qinv and d, big-endian, the
// last four padded to the sizes of p, q, p and n.
RsaPrivateNumbers NumbersOfBlob(const std::string& blob) {
    BCRYPT_RSAKEY_BLOB header{};
    std::memcpy(&header, blob.data(), sizeof header);
    std::size_t next = sizeof header;
    const auto take = [&](ULONG size) {
        std::string number = WithoutLeadingZeros(blob.substr(next, size));
        next += size;
        return number;
    };
    RsaPrivateNumbers key;
    key.publicExponent = take(header.cbPublicExp);
    key.modulus = take(header.cbModulus);
    key.prime1 = take(header.cbPrime1);
    key.prime2 = take(header.cbPrime2);
    key.exponent1 = take(header.cbPrime1);
    key.exponent2 = take(header.cbPrime2);
    key.coefficient = take(header.cbPrime1);
    key.privateExponent = take(header.cbModulus);
    return key;
}

std::string BlobOfNumbers(const RsaPrivateNumbers& key) {
    const auto size = [](const std::string& number) { return static_cast<ULONG>(number.size()); };
    const BCRYPT_RSAKEY_BLOB header{BCRYPT_RSAFULLPRIVATE_MAGIC, static_cast<ULONG>(BitLength(key.modulus)),
                                    size(key.publicExponent), size(key.modulus), size(key.prime1), size(key.prime2)};
    std::string blob(reinterpret_cast<const char*>(&header), sizeof header);
    const auto put = [&blob](const std::string& number, ULONG width) {
        if (number.size() > width) throw std::runtime_error("the signing key's numbers do not fit its size");
        blob.append(width - number.size(), '\0');
        blob += number;
    };
    put(key.publicExponent, header.cbPublicExp);
    put(key.modulus, header.cbModulus);
    put(key.prime1, header.cbPrime1);
    put(key.prime2, header.cbPrime2);
    put(key.exponent1, header.cbPrime1);
    put(key.exponent2, header.cbPrime2);
    put(key.coefficient, header.cbPrime1);
    put(key.privateExponent, header.cbModulus);
    return blob;
}

std::string EncodeObject(LPCSTR type, const void* value, const char* what) {
    void* encoded = nullptr;
    DWORD size = 0;
    if (!CryptEncodeObjectEx(X509_ASN_ENCODING, type, value, CRYPT_ENCODE_ALLOC_FLAG, nullptr, &encoded, &size)) {
        ThrowLastError(std::string("cannot encode the ") + what);
    }
    const UniqueLocalMemory owner(encoded);
    return std::string(static_cast<const char*>(encoded), size);
}

// SubjectPublicKeyInfo { rsaEncryption with NULL parameters, RSAPublicKey }.
std::string PublicKeyInfo(BCRYPT_KEY_HANDLE key) {
    const std::string blob = ExportKey(key, BCRYPT_RSAPUBLIC_BLOB);
    std::string rsaPublicKey = EncodeObject(CNG_RSA_PUBLIC_KEY_BLOB, blob.data(), "public key");
    BYTE null[] = {0x05, 0x00};
    CERT_PUBLIC_KEY_INFO info{};
    info.Algorithm.pszObjId = const_cast<LPSTR>(szOID_RSA_RSA);
    info.Algorithm.Parameters = {sizeof null, null};
    info.PublicKey = {static_cast<DWORD>(rsaPublicKey.size()), reinterpret_cast<BYTE*>(rsaPublicKey.data()), 0};
    return EncodeObject(X509_PUBLIC_KEY_INFO, &info, "public key");
}

// The PEM block as OpenSSL writes it: 64 Base64 characters a line.
std::string PemText(const char* label, const std::string& der, const char* lineEnd) {
    const std::string base64 = EncodeBase64(der);
    std::string text = std::string("-----BEGIN ") + label + "-----" + lineEnd;
    for (std::size_t pos = 0; pos < base64.size(); pos += kPemLineLength) {
        text += base64.substr(pos, kPemLineLength) + lineEnd;
    }
    return text + "-----END " + label + "-----" + lineEnd;
}

RsaPrivateNumbers ReadPrivateKeyPem(const std::string& pem) {
    const bool pkcs8 = pem.find("-----BEGIN PRIVATE KEY-----") != std::string::npos;
    if (!pkcs8 && pem.find("-----BEGIN RSA PRIVATE KEY-----") == std::string::npos) {
        throw std::runtime_error("the signing key is not a PEM private key (no unencrypted PRIVATE KEY block)");
    }
    try {
        const std::string der = DecodeBase64(pem, Base64Form::PemHeaders);
        return pkcs8 ? DecodePrivateKeyInfo(der) : DecodeRsaPrivateKey(der);
    } catch (const NotAnRsaKey&) {
        throw std::runtime_error(kNotRsa3072);
    } catch (const std::runtime_error& error) {
        throw std::runtime_error(std::string("the signing key is not a PEM private key (") + error.what() + ")");
    }
}

std::string DigestOf(const std::string& data) {
    const std::string hex = Sha256Hex(data);
    std::string digest;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        digest += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return digest;
}

}  // namespace

KeyPair GenerateSigningKey() {
    const UniqueAlgorithmProvider provider = OpenRsa();
    BCRYPT_KEY_HANDLE handle = nullptr;
    CheckStatus(BCryptGenerateKeyPair(provider.get(), &handle, kKeyBits, 0), "RSA key generation");
    const UniqueCryptoKey key(handle);
    CheckStatus(BCryptFinalizeKeyPair(key.get(), 0), "RSA key generation");
    const RsaPrivateNumbers numbers = NumbersOfBlob(ExportKey(key.get(), BCRYPT_RSAFULLPRIVATE_BLOB));
    return {PemText("PRIVATE KEY", EncodePrivateKeyInfo(numbers), "\n"),
            PemText("PUBLIC KEY", PublicKeyInfo(key.get()), "\r\n")};
}

SigningKey SigningKey::FromPem(const std::string& pem) {
    const RsaPrivateNumbers numbers = ReadPrivateKeyPem(pem);
    if (BitLength(numbers.modulus) != kKeyBits) {
        throw std::runtime_error(kNotRsa3072);
    }
    auto backend = std::make_shared<Backend>();
    backend->provider = OpenRsa();
    std::string blob = BlobOfNumbers(numbers);
    BCRYPT_KEY_HANDLE key = nullptr;
    CheckStatus(BCryptImportKeyPair(backend->provider.get(), nullptr, BCRYPT_RSAFULLPRIVATE_BLOB, &key,
                                    reinterpret_cast<PUCHAR>(blob.data()), static_cast<ULONG>(blob.size()), 0),
                "the signing key cannot be imported");
    backend->key.reset(key);
    return SigningKey(std::move(backend));
}

std::string SigningKey::SignBase64(const std::string& data) const {
    std::string digest = DigestOf(data);
    BCRYPT_PKCS1_PADDING_INFO padding{BCRYPT_SHA256_ALGORITHM};
    const auto hash = reinterpret_cast<PUCHAR>(digest.data());
    ULONG size = 0;
    CheckStatus(BCryptSignHash(backend_->key.get(), &padding, hash, static_cast<ULONG>(digest.size()), nullptr, 0,
                               &size, BCRYPT_PAD_PKCS1),
                "cannot sign");
    std::string signature(size, '\0');
    CheckStatus(BCryptSignHash(backend_->key.get(), &padding, hash, static_cast<ULONG>(digest.size()),
                               reinterpret_cast<PUCHAR>(signature.data()), size, &size, BCRYPT_PAD_PKCS1),
                "cannot sign");
    signature.resize(size);
    return EncodeBase64(signature);
}

std::string SigningKey::PublicPem() const { return PemText("PUBLIC KEY", PublicKeyInfo(backend_->key.get()), "\r\n"); }

void CheckPublicKey(const std::string& publicKeyPem) {
    try {
        ImportPublicKey(publicKeyPem);
    } catch (const std::runtime_error& error) {
        throw std::runtime_error(std::string("the public key is not a PEM public key (") + error.what() + ")");
    }
}

}  // namespace vk::publish
