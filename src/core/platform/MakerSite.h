#pragma once

#include <QString>

// Where the maker of Trovella can be reached: the web host with the version
// pages and downloads, the forum host and the support address. These are the
// only places the program names them.
namespace MakerSite {

// The web host as built in. TROVELLA_WEB_HOST (a host or host:port) replaces it,
// so that a test can point the update check at a server of its own.
extern const char *const kWebHost;
extern const char *const kForumHost;
extern const char *const kSupportEmail;

// The web host in use: TROVELLA_WEB_HOST when set, else kWebHost.
QString webHost();
// "http://" + webHost() + path (path begins with "/").
QString webUrl(const QString &path);
// The forum's start page.
QString forumUrl();
// The home page as shown to the user.
QString homePage();
QString supportEmail();

} // namespace MakerSite
