#include "replyarchive.h"

#include "base/failure.h"

#include <QDir>
#include <QFile>

namespace {

QString numbered(const char *prefix, std::int32_t number)
{
    return QStringLiteral("%1-%2").arg(QLatin1StringView(prefix)).arg(number, 4, 10, QChar(u'0'));
}

} // namespace

ReplyArchive::ReplyArchive(const QString &dir, std::int32_t gameNumber)
    : m_folder(QDir(dir).filePath(numbered("game", gameNumber)))
{
    if (!QDir().mkpath(m_folder))
        throw Failure(QStringLiteral("Složku %1 nelze vytvořit.").arg(m_folder));
}

void ReplyArchive::save(const QByteArray &body)
{
    ++m_count;
    QFile file(QDir(m_folder).filePath(numbered("reply", m_count) + QStringLiteral(".txt")));
    if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size())
        throw Failure(
            QStringLiteral("Soubor %1 nelze zapsat: %2").arg(file.fileName(), file.errorString()));
}
