#pragma once
// How the login window reaches the FTP transfer for "Bruk oppsett på server" without
// depending on the network layer: the program installs the transfer here at start
// (app/main.cpp). Without it the box stays disabled.
#include <QString>

#include <functional>

struct ConfigTransfer {
    // The connection the next transfers use: host, user name, password.
    std::function<void(const QString &server, const QString &user, const QString &password)> setConnection;
    // Completes the connection values (it may write the FTP defaults and ask for a server).
    std::function<void()> prepare;
    // Fetches one file into its place; true when the new file is there.
    std::function<bool(const QString &localPath)> download;
};

void SetConfigTransfer(ConfigTransfer transfer);
const ConfigTransfer &CurrentConfigTransfer();
bool ConfigTransferInstalled();
