#pragma once
// One FTP or explicit FTPS connection over libcurl: log in, ask a file's size, fetch a file
// into an open file, send an open file. Each call blocks until the server has answered; the
// progress callback runs on the thread that makes the call. The connection stays open
// between the calls until Disconnect() (or the destructor) sends QUIT.
//
// The password goes to libcurl as an option of its own, never in the address, so it is in no
// error text. With `tls` set the login and every data channel are protected (AUTH TLS, PROT
// P) and a server that cannot do that is refused: there is no fall-back to plain FTP. The
// certificates are checked against the system's store, or the file named by CURL_CA_BUNDLE
// as for the curl tool.
#include <QString>

#include <functional>

struct FtpEndpoint {
    QString host;
    int port = 21;
    QString user;
    QString password;
    bool tls = false;
};

class FtpClient {
public:
    using Progress = std::function<void(qint64 bytes)>;

    explicit FtpClient(const FtpEndpoint &endpoint);
    ~FtpClient();
    FtpClient(const FtpClient &) = delete;
    FtpClient &operator=(const FtpClient &) = delete;

    // Connects and logs in.
    bool Connect();
    bool Connected() const { return m_connected; }

    // The size of a file of the login folder; -1 with `found` false when the server does not
    // know the file. False when the question itself failed (the connection is gone).
    bool Size(const QString &remote, qint64 *size);

    // Fetches the remote file into the open file descriptor `fd` (written from its current
    // position). False when the transfer failed or ended short of `expected` bytes (when
    // `expected` is not negative).
    bool Get(const QString &remote, int fd, qint64 expected, const Progress &progress);

    // Sends `size` bytes of the open file descriptor `fd` as the remote file, replacing one of
    // that name.
    bool Put(int fd, qint64 size, const QString &remote, const Progress &progress);

    void Disconnect();

    // Why the last call failed, for the log.
    QString ErrorText() const { return m_error; }

    // A remote name is one plain file name: no folder part, no control characters.
    static bool IsPlainFileName(const QString &name);

private:
    bool perform(const QString &remote);
    void prepare(const QString &remote);
    QString url(const QString &remote) const;

    FtpEndpoint m_endpoint;
    void *m_curl = nullptr;
    bool m_connected = false;
    QString m_error;
    char m_errorBuffer[256] = {};
};
