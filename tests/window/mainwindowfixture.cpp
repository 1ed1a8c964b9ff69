/*
 * Gives window tests their surroundings: a transport whose get() hands out queued answers, a
 * message box that returns at once, and a builder for reply texts. Each transport only refers back
 * to its server, so the script, URL list and counters outlive a transport the window drops. An
 * answer has to be queued before the request that takes it, or that request ends in a Failure.
 */
#include "mainwindowfixture.h"

#include "base/failure.h"

#include <QAction>
#include <QLineEdit>

using namespace Qt::StringLiterals;

class ScriptedTransport : public HttpTransport
{
public:
    explicit ScriptedTransport(ScriptedServer &server) : m_server(server)
    {
        ++m_server.m_made;
        ++m_server.m_alive;
    }
    ~ScriptedTransport() override { --m_server.m_alive; }

    // UTF-8 is the one encoding whose decoding gives back every scripted text unchanged.
    HttpBody get(const QString &url) override
    {
        return {m_server.answer(url).toUtf8(), "text/plain; charset=utf-8"};
    }

private:
    ScriptedServer &m_server;
};

TransportFactory ScriptedServer::factory()
{
    return [this] { return std::make_unique<ScriptedTransport>(*this); };
}

QString ScriptedServer::answer(const QString &url)
{
    // Recorded before the hook and before a throw, so failed requests count too and the hook
    // already sees its own request.
    m_urls.append(url);
    if (m_duringRequest)
        m_duringRequest();
    if (m_script.empty())
        throw Failure(u"the script has no answer for "_s + url);
    const ScriptedAnswer next = m_script.front();
    m_script.pop_front();
    if (next.failure)
        throw Failure(*next.failure);
    return next.body;
}

MessageBoxSeam BoxRecorder::seam()
{
    return [this](QWidget *, const MessageBoxContent &content) {
        m_shown.push_back(content);
        if (whenShown)
            whenShown(content);
    };
}

ReplyRows replyRows(std::initializer_list<CellToken> tokens)
{
    ReplyRows rows;
    rows.fill(u". . . . . . . . . . "_s);
    for (const CellToken &cell : tokens) {
        QString &row = rows[static_cast<std::size_t>(cell.y)];
        // A token for x = 2 replaces characters 4 and 5; one longer than two characters would
        // shift the cells after it.
        row.replace(cell.x * 2, 2, cell.token.leftJustified(2, u' '));
    }
    return rows;
}

QString normalReply(std::int32_t gameId, std::int32_t movesLeft, const ReplyRows &rows,
                    const QString &player, const std::optional<QString> &rival)
{
    QStringList lines{QString::number(gameId), QString::number(movesLeft)};
    for (const QString &row : rows)
        lines.append(row);
    lines.append(player);
    if (rival)
        lines.append(*rival);
    return lines.join(u"\r\n"_s) + u"\r\n"_s;
}

// The window is built from server and boxes, so they must stay declared ahead of it.
MainWindowFixture::MainWindowFixture() : window(server.factory(), boxes.seam()), options(&window)
{
    window.setOptions(&options);
    options.E_hostname->setText(u"127.0.0.1"_s);
    options.SE_Port->setValue(8080);
}

void MainWindowFixture::startGame(const QString &reply)
{
    server.reply(reply);
    window.findChild<QAction *>(u"MI_NewGame"_s)->trigger();
}
