// Builds zip archives whose deflated members may expand to far more than the
// archive holds (a "zip bomb"), without ever holding the expanded bytes: a
// member is `head`, `count` copies of `unit`, then `tail`. Each piece is
// deflated on its own and ended with a full flush, so its compressed form
// stands alone and the copies are the same compressed bytes repeated. Shared
// by quillet's tests and the application's unpacking tests.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zipbomb {

inline std::string DeflatePiece(const std::string& data, int flush) {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, uLong(data.size())) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = uInt(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  deflate(&z, flush);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

inline void PutLe16(std::string& out, uint32_t v) {
  out += char(v & 0xff);
  out += char((v >> 8) & 0xff);
}

inline void PutLe32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xff);
}

struct Member {
  std::string name = "bomb.gpx";
  std::string head, unit, tail;
  uint64_t count = 0;
  // The expanded size the archive states; by default the true one.
  int64_t statedSize = -1;
};

inline uint64_t ExpandedSize(const Member& m) {
  return m.head.size() + m.unit.size() * m.count + m.tail.size();
}

// The archive's bytes: the members in order, then the central directory. A
// plain member is one with only a `head`.
inline std::string Make(const std::vector<Member>& members) {
  std::string out, central;
  for (const Member& m : members) {
    const std::string head = DeflatePiece(m.head, m.count ? Z_FULL_FLUSH : Z_FINISH);
    const std::string unit = m.count ? DeflatePiece(m.unit, Z_FULL_FLUSH) : std::string();
    const std::string tail = m.count ? DeflatePiece(m.tail, Z_FINISH) : std::string();
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(m.head.data()), uInt(m.head.size()));
    const uLong unitCrc =
        crc32(0, reinterpret_cast<const Bytef*>(m.unit.data()), uInt(m.unit.size()));
    for (uint64_t i = 0; i < m.count; ++i)
      crc = crc32_combine(crc, unitCrc, z_off_t(m.unit.size()));
    if (m.count) crc = crc32(crc, reinterpret_cast<const Bytef*>(m.tail.data()), uInt(m.tail.size()));

    const uint64_t packed = head.size() + unit.size() * m.count + tail.size();
    const uint64_t stated = m.statedSize >= 0 ? uint64_t(m.statedSize) : ExpandedSize(m);
    const uint32_t offset = uint32_t(out.size());
    auto header = [&](std::string& h, bool isCentral) {
      PutLe32(h, isCentral ? 0x02014b50 : 0x04034b50);
      if (isCentral) PutLe16(h, 20);
      PutLe16(h, 20);
      PutLe16(h, 0);
      PutLe16(h, 8);  // deflated
      PutLe16(h, 0);
      PutLe16(h, 0x21);
      PutLe32(h, uint32_t(crc));
      PutLe32(h, uint32_t(packed));
      PutLe32(h, uint32_t(stated));
      PutLe16(h, uint32_t(m.name.size()));
      PutLe16(h, 0);
      if (isCentral) {
        PutLe16(h, 0);
        PutLe16(h, 0);
        PutLe16(h, 0);
        PutLe32(h, 0);
        PutLe32(h, offset);
      }
      h += m.name;
    };
    header(out, false);
    out.reserve(out.size() + packed + 128);
    out += head;
    for (uint64_t i = 0; i < m.count; ++i) out += unit;
    out += tail;
    header(central, true);
  }
  const uint32_t centralAt = uint32_t(out.size());
  out += central;
  PutLe32(out, 0x06054b50);
  PutLe16(out, 0);
  PutLe16(out, 0);
  PutLe16(out, uint32_t(members.size()));
  PutLe16(out, uint32_t(members.size()));
  PutLe32(out, uint32_t(central.size()));
  PutLe32(out, centralAt);
  PutLe16(out, 0);
  return out;
}

inline std::string Make(const Member& m) { return Make(std::vector<Member>{m}); }

}  // namespace zipbomb
