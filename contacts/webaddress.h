#pragma once
// The company's web address as the desktop's handler is to open it: an address without a
// scheme is a web page (http), and only web pages are opened, so that nothing typed into the
// field can start a program.
#include <QString>

// The address to open, or empty when the text is not a web address (another scheme, or
// nothing but blanks).
QString WebAddressToOpen(const QString &http);
