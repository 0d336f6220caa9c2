// carlife-phone: plays a CarLife phone for carlife-linkd run with
// CARLIFE_PHONE_SOCKET=<path>. It listens on <path>, takes the daemon's six
// channel connections (the first byte of each names the channel: 0 command,
// 1 video, 2 media, 3 tts, 4 vr, 5 head), prints every command-channel frame
// the daemon sends ("recv <name> <field=value ...>") and answers the video
// encoder set-up with "VideoEncoderInitDone", as a phone does at the opening
// of a session.
//
// Lines on standard input:
//   send <channel> <name> [field=value ...]   one frame to the daemon
//   hold <channel>                            stop reading a channel: what the
//                                             daemon sends stays in the socket
//   hangup [channel]                          close every channel, or one
//   quit
#include <QCoreApplication>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSet>
#include <QSocketNotifier>
#include <QTextStream>

#include <cstdio>

#include <unistd.h>

namespace {
const char *const kChannels[] = {"command", "video", "media", "tts", "vr", "head"};

QByteArray frame(const QByteArray &name, const QByteArray &payload)
{
    // The length counts the name, its closing zero byte and the payload, but not the four length
    // bytes themselves. "VideoEncoderInitDone" (20) with "frameRate=30\n" (13) gives 34, sent as
    // 00 00 00 22, high byte first.
    const quint32 length = quint32(name.size() + 1 + payload.size());
    QByteArray out;
    out.append(char(length >> 24)).append(char(length >> 16)).append(char(length >> 8)).append(char(length));
    out.append(name).append('\0').append(payload);
    return out;
}

void say(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    // Flushed line by line, so that a program reading this output through a pipe sees each event
    // as it happens.
    std::fflush(stdout);
}

// Runs both sides from the one event loop: sockets feed readFrom(), which cuts frames and passes
// those of channel 0 to received(), while standard input feeds runCommand(). Both reach the daemon
// through send(). Nothing here locks, so all calls must stay on that thread.
class Phone : public QObject
{
public:
    explicit Phone(const QString &path)
    {
        // A socket file left by an earlier run would make listen() fail.
        QLocalServer::removeServer(path);
        if (!m_server.listen(path)) {
            say("cannot listen on " + QFile::encodeName(path));
            QCoreApplication::exit(1);
            return;
        }
        say("listening " + QFile::encodeName(path));
        connect(&m_server, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket *socket = m_server.nextPendingConnection())
                accept(socket);
        });
        m_input = new QSocketNotifier(0, QSocketNotifier::Read, this);
        connect(m_input, &QSocketNotifier::activated, this, [this] { readCommand(); });
    }

private:
    // One connection's state: channel stays -1 until the first byte arrives, and buffer keeps
    // bytes that do not yet make a whole frame.
    struct Link {
        int channel = -1;
        QByteArray buffer;
    };

    void accept(QLocalSocket *socket)
    {
        m_links.insert(socket, Link());
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            // Read before the link is removed below; a connection that never named a channel still
            // has -1 and closes without a message.
            const int channel = m_links.value(socket).channel;
            if (channel >= 0 && channel < 6) {
                say(QByteArray("channel ") + kChannels[channel] + " closed");
                // A later connection may have taken this channel over, and its entry must survive
                // the end of the older socket.
                if (m_channels[channel] == socket)
                    m_channels[channel] = nullptr;
            }
            m_links.remove(socket);
            m_held.remove(socket);
            socket->deleteLater();
        });
    }

    void readFrom(QLocalSocket *socket)
    {
        // Returns without readAll(), since taking the bytes would make room for the daemon to send
        // more.
        if (m_held.contains(socket))
            return;
        Link &link = m_links[socket];
        link.buffer.append(socket->readAll());
        // Happens once per connection, as channel is no longer negative afterwards. A number above
        // 5 is kept but gets no entry in m_channels, so its frames are cut and dropped.
        if (link.channel < 0 && !link.buffer.isEmpty()) {
            link.channel = quint8(link.buffer.at(0));
            link.buffer.remove(0, 1);
            if (link.channel < 6) {
                m_channels[link.channel] = socket;
                say(QByteArray("channel ") + kChannels[link.channel] + " connected");
            }
        }
        // One read can bring several frames or only part of one; an incomplete frame stays in the
        // buffer until a later readyRead completes it.
        while (link.buffer.size() >= 4) {
            const uchar *p = reinterpret_cast<const uchar *>(link.buffer.constData());
            const quint32 length = (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3];
            if (quint32(link.buffer.size()) < 4 + length)
                return;
            const QByteArray body = link.buffer.mid(4, int(length));
            link.buffer.remove(0, int(4 + length));
            // Frames of the other channels are still removed from the buffer, which keeps it from
            // growing, but are not printed.
            if (link.channel == 0)
                received(body);
        }
    }

    void received(const QByteArray &body)
    {
        // A body without a zero byte is all name, with an empty payload.
        const int zero = body.indexOf('\0');
        const QByteArray name = zero < 0 ? body : body.left(zero);
        const QByteArray payload = zero < 0 ? QByteArray() : body.mid(zero + 1);
        // Only the printed copy is put on one line: "width=800\nheight=480\n" shows as "width=800
        // height=480". The reply below starts from the untouched payload.
        QByteArray fields = payload.trimmed();
        fields.replace('\n', ' ');
        say("recv " + name + (fields.isEmpty() ? QByteArray() : " " + fields));
        if (name == "cmdVideoEncoderInit") {
            // The phone's encoder is ready with the head unit's size.
            QByteArray reply = payload;
            if (!reply.contains("frameRate="))
                reply += "frameRate=30\n";
            send(0, "VideoEncoderInitDone", reply);
        }
    }

    void send(int channel, const QByteArray &name, const QByteArray &payload)
    {
        // The range is tested before the array is indexed, because the number may come straight
        // from a typed command.
        if (channel < 0 || channel >= 6 || !m_channels[channel]) {
            say("no channel " + QByteArray::number(channel));
            return;
        }
        m_channels[channel]->write(frame(name, payload));
        m_channels[channel]->flush();
        say("sent " + name);
    }

    void readCommand()
    {
        char chunk[4096];
        const ssize_t n = ::read(0, chunk, sizeof(chunk));
        if (n <= 0) {
            // At end of input the descriptor stays readable, so the notifier would fire without
            // pause. The channels go on working without it.
            m_input->setEnabled(false);
            return;
        }
        m_pending.append(chunk, int(n));
        int end;
        // A read may end in the middle of a line; the rest waits in m_pending for the next one.
        while ((end = m_pending.indexOf('\n')) >= 0) {
            const QByteArray line = m_pending.left(end);
            m_pending.remove(0, end + 1);
            runCommand(line);
        }
    }

    void runCommand(const QByteArray &line)
    {
        // Runs of blanks become one space, so a field value cannot contain any. value(0) also
        // copes with an empty line, which matches no command.
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.value(0) == "send" && words.size() >= 3) {
            QByteArray payload;
            // "send 0 name a=1 b=2" gives the payload "a=1\nb=2\n"; without fields the payload is
            // empty.
            for (int i = 3; i < words.size(); ++i)
                payload += words.at(i) + '\n';
            send(words.at(1).toInt(), words.at(2), payload);
        } else if (words.value(0) == "hold" && words.size() == 2) {
            const int channel = openChannel(words.at(1));
            if (channel < 0)
                return;
            // Qt stops reading the socket once this much waits unread.
            m_held.insert(m_channels[channel]);
            m_channels[channel]->setReadBufferSize(1);
            say(QByteArray("held ") + kChannels[channel]);
        } else if (words.value(0) == "hangup" && words.size() == 2) {
            const int channel = openChannel(words.at(1));
            if (channel >= 0)
                m_channels[channel]->disconnectFromServer();
        } else if (words.value(0) == "hangup") {
            // keys() returns a copy, so the disconnected handler can remove entries from m_links
            // during the loop. Connections that have not named a channel are closed too.
            for (QLocalSocket *socket : m_links.keys())
                socket->disconnectFromServer();
        } else if (words.value(0) == "quit") {
            QCoreApplication::quit();
        }
    }

    // The channel a word names, or -1 (said) when it names none open.
    int openChannel(const QByteArray &word)
    {
        // The flag tells a real "0" from a word that is no number, for which toInt() also returns
        // 0.
        bool number = false;
        const int channel = word.toInt(&number);
        if (number && channel >= 0 && channel < 6 && m_channels[channel])
            return channel;
        say("no channel " + word);
        return -1;
    }

    QLocalServer m_server;
    QSocketNotifier *m_input = nullptr;
    QByteArray m_pending;
    QHash<QLocalSocket *, Link> m_links;
    // Sockets whose data is ignored; an entry goes only when its socket disconnects.
    QSet<QLocalSocket *> m_held;
    // The current socket of each channel, null while none is open. Callers test for null before
    // use.
    QLocalSocket *m_channels[6] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
};
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: carlife-phone <socket path>\n");
        return 2;
    }
    // Created after app, whose event loop drives the server, the sockets and the input notifier.
    Phone phone(args.at(1));
    return app.exec();
}
