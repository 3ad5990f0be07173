#include "password.h"

#include <QRandomGenerator>
#include <QStringList>

#include <openssl/evp.h>

namespace mx {

static constexpr int kIterations = 20000;

// The same key as any PBKDF2-HMAC-SHA256; the crypto library's keeps the HMAC state between
// rounds, about six times faster than hashing each round afresh, and the operator waits for it
// at every login and every period command.
static QByteArray derive(const QString &clear, const QByteArray &salt, int iterations) {
    const QByteArray pw = clear.toUtf8();
    QByteArray key(32, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(pw.constData(), int(pw.size()), reinterpret_cast<const unsigned char *>(salt.constData()),
                          int(salt.size()), iterations, EVP_sha256(), int(key.size()),
                          reinterpret_cast<unsigned char *>(key.data())) != 1)
        return {};
    return key;
}

QString hashPassword(const QString &clear) {
    QByteArray salt(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), salt.size() / 4);
    const QByteArray key = derive(clear.trimmed(), salt, kIterations);
    return QStringLiteral("pbkdf2$%1$%2$%3")
        .arg(kIterations)
        .arg(QString::fromLatin1(salt.toHex()), QString::fromLatin1(key.toHex()));
}

bool checkPassword(const QString &typed, const QString &stored) {
    const QString t = typed.trimmed();
    if (t.isEmpty())
        return false;
    const QStringList parts = stored.trimmed().split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != QLatin1String("pbkdf2"))
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations <= 0)
        return false;
    const QByteArray salt = QByteArray::fromHex(parts[2].toLatin1());
    const QByteArray want = QByteArray::fromHex(parts[3].toLatin1());
    const QByteArray got = derive(t, salt, iterations);
    if (got.size() != want.size())
        return false;
    // constant-time compare
    unsigned char diff = 0;
    for (int i = 0; i < got.size(); ++i)
        diff |= static_cast<unsigned char>(got[i] ^ want[i]);
    return diff == 0;
}

} // namespace mx
