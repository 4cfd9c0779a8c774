// The floor for quillet's benchmark: parses a file with expat and does nothing
// else than count elements and text bytes, reading in the same chunk size.
#include <expat.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace {

struct Counts {
  unsigned long elements = 0;
  unsigned long textBytes = 0;
};

void XMLCALL Start(void* data, const XML_Char*, const XML_Char**) {
  ++static_cast<Counts*>(data)->elements;
}
void XMLCALL End(void*, const XML_Char*) {}
void XMLCALL Text(void* data, const XML_Char*, int len) {
  static_cast<Counts*>(data)->textBytes += static_cast<unsigned long>(len);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s file.gpx\n", argv[0]);
    return 2;
  }
  int fd = open(argv[1], O_RDONLY);
  if (fd < 0) {
    std::perror(argv[1]);
    return 1;
  }
  XML_Parser parser = XML_ParserCreate(nullptr);
  Counts counts;
  XML_SetUserData(parser, &counts);
  XML_SetElementHandler(parser, Start, End);
  XML_SetCharacterDataHandler(parser, Text);
  const int kChunk = 64 * 1024;
  for (;;) {
    void* buf = XML_GetBuffer(parser, kChunk);
    ssize_t n = buf ? read(fd, buf, kChunk) : -1;
    if (n < 0) {
      std::perror("read");
      return 1;
    }
    if (XML_ParseBuffer(parser, int(n), n == 0) == XML_STATUS_ERROR) {
      std::fprintf(stderr, "parse error at line %lu: %s\n",
                   static_cast<unsigned long>(XML_GetCurrentLineNumber(parser)),
                   XML_ErrorString(XML_GetErrorCode(parser)));
      return 1;
    }
    if (n == 0) break;
  }
  XML_ParserFree(parser);
  close(fd);
  std::printf("%lu elements, %lu text bytes\n", counts.elements, counts.textBytes);
  return 0;
}
