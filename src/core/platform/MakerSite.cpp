#include "core/platform/MakerSite.h"

namespace MakerSite {

const char *const kWebHost = "www.dovrik.example";
const char *const kForumHost = "forum.dovrik.example";
const char *const kSupportEmail = "support@dovrik.example";

QString webHost()
{
    const QString env = qEnvironmentVariable("TROVELLA_WEB_HOST").trimmed();
    return env.isEmpty() ? QString::fromLatin1(kWebHost) : env;
}

QString webUrl(const QString &path)
{
    return QStringLiteral("http://") + webHost() + path;
}

QString forumUrl()
{
    return QStringLiteral("http://") + QString::fromLatin1(kForumHost) + QStringLiteral("/");
}

QString homePage()
{
    return webUrl(QStringLiteral("/"));
}

QString supportEmail()
{
    return QString::fromLatin1(kSupportEmail);
}

} // namespace MakerSite
