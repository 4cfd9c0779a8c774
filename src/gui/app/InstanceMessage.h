#pragma once

#include <QByteArray>
#include <QStringList>
#include <optional>

// What a second start of the program tells the one already running on the
// same library: the documents it was given, nothing else. The message is a
// fixed head, then each path as its file-system bytes, each ended by a NUL,
// then one more NUL; no paths means "show yourself". The running program
// reads a message only when it is whole and holds absolute paths within the
// bounds below; anything else is refused as a whole.
namespace InstanceMessage {

inline constexpr int kMostPaths = 1000;
inline constexpr int kMostPathBytes = 4096;
inline constexpr int kMostBytes = 256 * 1024;
// What the running program answers to a message it took, and to one it refused.
inline constexpr char kTaken[] = "OK\n";
inline constexpr char kRefused[] = "NO\n";

// The message for these absolute paths; empty when they cannot be said
// (too many, too long, not absolute).
QByteArray encode(const QStringList &paths);
// Whether `bytes` is a message to its end (more bytes would not belong to it).
bool complete(const QByteArray &bytes);
// The paths of a whole message; nothing when it is no such message.
std::optional<QStringList> decode(const QByteArray &bytes);

} // namespace InstanceMessage
