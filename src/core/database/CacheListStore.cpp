#include "core/database/CacheListStore.h"
#include "core/database/ListColumns.h"

#include "core/database/LikeContains.h"
#include "core/platform/NumberText.h"

#include <lz4.h>
#include <zstd.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <fcntl.h>
#include <csetjmp>
#include <csignal>
#include <sys/mman.h>
#include <unistd.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <charconv>
#include <atomic>
#include <condition_variable>
#include <cerrno>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <thread>

namespace {

// A block is closed when one of its parts holds this much text, or this many
// rows: unpacked, a block stays in the processor's cache while it is searched.
const std::size_t kBlockText = 512 * 1024;
const quint32 kBlockRows = 2048;
// Level 3 keeps the text in under a third of its size, a tenth less than the
// fastest level, and unpacks as fast; the worker threads still keep up with
// the rows the database gives.
const int kLevel = 3;
// The columns a search looks at are kept with LZ4 instead: a search unpacks
// every block of them, and LZ4 unpacks them about twice as fast as zstd, and
// packs them twice as fast. They take about two thirds more room (its
// high-compression modes take less, but pack several times slower, which the
// reading of the list waits for).
const int kSearchedAcceleration = 1;

unsigned hardwareThreads()
{
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 2 : n;
}

// A growable buffer that is not cleared when it grows (unpacking overwrites
// it whole). Its memory is mapped for it alone, so that it goes back to the
// system when the buffer goes, whichever thread's heap would have kept it.
struct Unmap {
    std::size_t size = 0;
    void operator()(char *p) const { munmap(p, size); }
};
struct Buffer {
    std::unique_ptr<char, Unmap> data;
    std::size_t capacity = 0;
    char *reserve(std::size_t n)
    {
        if (n > capacity) {
            data.reset();
            capacity = 0;
            void *p = mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p == MAP_FAILED)
                throw std::bad_alloc();
            data = std::unique_ptr<char, Unmap>(static_cast<char *>(p), Unmap{n});
            capacity = n;
        }
        return data.get();
    }
};

quint32 readEnd(const char *raw, std::size_t index)
{
    quint32 v;
    std::memcpy(&v, raw + index * sizeof(quint32), sizeof v);
    return v;
}

// One unpacked part of a block: the text of its cells, then quint32 ends[rows * columns];
// cell (row r, slot s) is its text from the end of the cell before to its own end.
struct PartView {
    const char *raw = nullptr;
    std::size_t size = 0;
    quint32 columns = 0;
    quint32 rows = 0;
    QByteArrayView cell(quint32 r, int s) const
    {
        const std::size_t i = std::size_t(r) * columns + std::size_t(s);
        const char *ends = raw + size - std::size_t(rows) * columns * sizeof(quint32);
        const quint32 from = i == 0 ? 0 : readEnd(ends, i - 1);
        return QByteArrayView(raw + from, qsizetype(readEnd(ends, i) - from));
    }
};

// The number at the start of a stored coordinate: plain decimal text read
// here, anything else as NumberText::val reads it.
double coordinate(QByteArrayView text)
{
    const char *p = text.data();
    const char *end = p + text.size();
    const char *q = p;
    if (q < end && *q == '-')
        ++q;
    const char *digits = q;
    while (q < end && *q >= '0' && *q <= '9')
        ++q;
    if (q < end && *q == '.') {
        ++q;
        while (q < end && *q >= '0' && *q <= '9')
            ++q;
    }
    double v = 0;
    if (q == end && q - digits > 0 && !(q - digits == 1 && *digits == '.')
        && std::from_chars(p, end, v).ptr == end)
        return v;
    return NumberText::val(QString::fromUtf8(text));
}

std::size_t wholePages(std::size_t n)
{
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    return (n + page - 1) / page * page;
}

} // namespace

// The memory of the compressed parts: large pieces mapped for the store alone
// and filled one after the other, so the parts lie close together, whichever
// thread compressed them, with none of the holes the fill's passing buffers
// would leave among them in the heap; they go back to the system with the store.
class CacheListStore::Slabs {
public:
    ~Slabs()
    {
        for (const Slab &s : m_list)
            munmap(s.data, s.size);
    }
    // A copy of the bytes, kept until the store goes.
    const char *keep(const char *data, std::size_t n)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_list.empty() || m_list.back().used + n > m_list.back().size) {
            const std::size_t size = wholePages(std::max(kSlab, n));
            void *p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p == MAP_FAILED)
                throw std::bad_alloc();
            m_list.push_back(Slab{static_cast<char *>(p), size, 0});
        }
        Slab &s = m_list.back();
        char *out = s.data + s.used;
        std::memcpy(out, data, n);
        s.used += n;
        return out;
    }
    // The last piece gives back the pages it does not use.
    void shrink()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_list.empty())
            return;
        Slab &s = m_list.back();
        const std::size_t kept = wholePages(std::max<std::size_t>(s.used, 1));
        if (kept < s.size) {
            munmap(s.data + kept, s.size - kept);
            s.size = kept;
        }
    }
    // Takes the pieces of `other` (whose parts then belong here).
    void absorb(Slabs &other)
    {
        std::scoped_lock lock(m_mutex, other.m_mutex);
        m_list.insert(m_list.end(), other.m_list.begin(), other.m_list.end());
        other.m_list.clear();
    }
    std::size_t bytes() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::size_t n = 0;
        for (const Slab &s : m_list)
            n += s.size;
        return n;
    }

private:
    static constexpr std::size_t kSlab = 4 << 20;
    struct Slab {
        char *data;
        std::size_t size;
        std::size_t used;
    };
    std::vector<Slab> m_list;
    mutable std::mutex m_mutex;
};

namespace {

// Whether spill files are read through a mapping (else with pread).
std::atomic<bool> g_mapSpills{true};

// A fault met reading a mapped spill file (a page the system wrote out and
// cannot read back, the disk failing) ends the read that met it, which then
// fails as a pread would, instead of the program: while a thread reads from a
// mapping it leaves here where to jump; a fault anywhere else goes to the
// handler that was there before.
struct MappedRead {
    sigjmp_buf *back = nullptr;
    const char *from = nullptr;   // the bytes read
    const char *to = nullptr;
};
thread_local MappedRead t_mappedRead;
struct sigaction g_busBefore;

void onBusFault(int signal, siginfo_t *info, void *context)
{
    MappedRead &read = t_mappedRead;
    const char *at = static_cast<const char *>(info ? info->si_addr : nullptr);
    if (read.back && at >= read.from && at < read.to) {
        sigjmp_buf *back = read.back;
        read.back = nullptr;
        siglongjmp(*back, 1);
    }
    if (g_busBefore.sa_flags & SA_SIGINFO) {
        if (g_busBefore.sa_sigaction) {
            g_busBefore.sa_sigaction(signal, info, context);
            return;
        }
    } else if (g_busBefore.sa_handler != SIG_DFL && g_busBefore.sa_handler != SIG_IGN) {
        g_busBefore.sa_handler(signal);
        return;
    }
    // A SIGBUS sent (kill, sigqueue) is not repeated on return: ignored where
    // it was ignored before, else raised again with the default action.
    const bool sent = !info || info->si_code <= 0;
    if (sent && !(g_busBefore.sa_flags & SA_SIGINFO) && g_busBefore.sa_handler == SIG_IGN)
        return;
    // The default: a fault happens again on return, and ends the program.
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigaction(SIGBUS, &plain, nullptr);
    if (sent)
        raise(signal);
}

bool catchBusFaults()
{
    static const bool installed = [] {
        struct sigaction action {};
        action.sa_sigaction = onBusFault;
        // SA_NODEFER: a jump out of the handler leaves the signal unblocked
        // (the reader's sigsetjmp keeps no mask, which would cost a system call a read).
        action.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        return sigaction(SIGBUS, &action, &g_busBefore) == 0;
    }();
    return installed;
}

} // namespace

// The file the packed long texts are written to: made without a name (or its
// name removed at once), so that it goes with the program however that ends.
// Writers append at once from several threads (each range of the file
// reserved first); it is read once every write is done: through a mapping of
// the whole file, made at the first read, from which the blocks are unpacked
// where they lie (no copy, no system call a block; the pages mapped are the
// system's cache of the file, which it takes back when short of memory), or
// with pread where no mapping can be made.
class CacheListStore::Spill {
public:
    explicit Spill(int fd) : m_fd(fd) {}
    ~Spill()
    {
        for (const Mapping &m : m_mappings)
            munmap(const_cast<char *>(m.data), m.size);
        ::close(m_fd);
    }
    Spill(const Spill &) = delete;
    Spill &operator=(const Spill &) = delete;
    // Appends the bytes; false when they could not all be written (the disk
    // full), and from then on for every later write.
    bool write(const char *data, std::size_t n, quint64 &at)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_failed)
                return false;
            at = m_end;
            m_end += n;
        }
        for (std::size_t done = 0; done < n;) {
            const ssize_t w = ::pwrite(m_fd, data + done, n - done, off_t(at + done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_failed = true;
                return false;
            }
            done += std::size_t(w);
        }
        return true;
    }
    bool read(quint64 at, std::size_t n, char *out) const
    {
        for (std::size_t done = 0; done < n;) {
            const ssize_t r = ::pread(m_fd, out + done, n - done, off_t(at + done));
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                return false;
            done += std::size_t(r);
        }
        return true;
    }
    // The `n` bytes at `at` where they lie in a mapping of the file; null when
    // the file is not read through one (it cannot be mapped, or the reads go
    // through pread).
    const char *mapped(quint64 at, std::size_t n) const
    {
        if (!g_mapSpills.load(std::memory_order_relaxed))
            return nullptr;
        const Mapping *m = m_mapped.load(std::memory_order_acquire);
        if (m && at + n <= m->size)
            return m->data + at;
        return mapWhole(at + n) ? mapped(at, n) : nullptr;
    }

private:
    struct Mapping {
        const char *data;
        std::size_t size;
    };
    // Maps the file as written so far, when it holds `needed` bytes; an
    // earlier, smaller mapping stays until the file goes, since other
    // threads may still be reading from it.
    bool mapWhole(quint64 needed) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const Mapping *m = m_mapped.load(std::memory_order_relaxed);
        if (m && needed <= m->size)
            return true;
        if (m_mapFailed || needed > m_end || m_end == 0 || !catchBusFaults())
            return false;
        void *p = mmap(nullptr, std::size_t(m_end), PROT_READ, MAP_SHARED, m_fd, 0);
        if (p == MAP_FAILED) {
            m_mapFailed = true;
            return false;
        }
        // A search reads the blocks in order, several threads each a block.
        madvise(p, std::size_t(m_end), MADV_WILLNEED);
        m_mappings.push_back(Mapping{static_cast<const char *>(p), std::size_t(m_end)});
        m_mapped.store(&m_mappings.back(), std::memory_order_release);
        return true;
    }

    int m_fd;
    mutable std::mutex m_mutex;
    quint64 m_end = 0;
    bool m_failed = false;
    mutable bool m_mapFailed = false;
    mutable std::deque<Mapping> m_mappings;   // a deque: the mappings stay where they are
    mutable std::atomic<const Mapping *> m_mapped{nullptr};
};

void CacheListStore::readSpillsThroughMapping(bool map)
{
    g_mapSpills.store(map);
}

std::shared_ptr<CacheListStore::Spill> CacheListStore::newSpill()
{
    // The user's folder of cached files first, which lies on a disk, where
    // the folder of temporary files may be kept in memory; an empty path is
    // none (TMPDIR naming a folder that does not exist).
    const QString cached = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (!cached.isEmpty())
        QDir().mkpath(cached);
    for (const QString &folder : {cached, QDir::tempPath()}) {
        const QByteArray dir = QFile::encodeName(folder);
        if (dir.isEmpty())
            continue;
#ifdef O_TMPFILE
        // A file without a name, where the file system allows it.
        const int unnamed = ::open(dir.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (unnamed >= 0)
            return std::make_shared<Spill>(unnamed);
#endif
        QByteArray name = dir + "/trovella-list-XXXXXX";
        const int fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0)
            continue;
        ::unlink(name.constData());
        return std::make_shared<Spill>(fd);
    }
    return nullptr;
}

namespace {

// Unpacks a part (packed with zstd, or with LZ4 when `lz4`) into `out`.
bool unpack(ZSTD_DCtx *ctx, const char *packed, quint32 packedSize, quint32 rawSize, bool lz4, Buffer &out)
{
    char *dst = out.reserve(std::max<std::size_t>(rawSize, 1));
    if (!packed)
        return false;
    if (lz4)
        return rawSize == 0 || LZ4_decompress_safe(packed, dst, int(packedSize), int(rawSize)) == int(rawSize);
    const std::size_t n = ZSTD_decompressDCtx(ctx, dst, rawSize, packed, packedSize);
    return !ZSTD_isError(n) && n == rawSize;
}

// Unpacks a part from where it lies in a mapped spill file; false when a
// page of it cannot be read.
template <class Part>
bool unpackMapped(ZSTD_DCtx *ctx, const char *packed, const Part &part, Buffer &out)
{
    out.reserve(std::max<std::size_t>(part.rawSize, 1));
    sigjmp_buf back;
    if (sigsetjmp(back, 0) != 0)
        return false;
    MappedRead &read = t_mappedRead;
    read.from = packed;
    read.to = packed + part.packedSize;
    read.back = &back;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    const bool ok = unpack(ctx, packed, part.packedSize, part.rawSize, part.lz4, out);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    read.back = nullptr;
    return ok;
}

// The same for a block's part (CacheListStore::Part); a part in a spill file
// is unpacked from its mapping, or read into `read` first.
template <class Part>
bool unpackPart(ZSTD_DCtx *ctx, const Part &part, Buffer &out, Buffer &read)
{
    if (!part.packed && part.rawSize == part.given.size() && !part.given.empty()) {
        std::memcpy(out.reserve(part.given.size()), part.given.data(), part.given.size());
        return true;
    }
    if (part.spill) {
        if (const char *at = part.spill->mapped(part.spilledAt, part.packedSize))
            return unpackMapped(ctx, at, part, out);
        char *packed = read.reserve(std::max<std::size_t>(part.packedSize, 1));
        if (!part.spill->read(part.spilledAt, part.packedSize, packed)) {
            out.reserve(std::max<std::size_t>(part.rawSize, 1));
            return false;
        }
        return unpack(ctx, packed, part.packedSize, part.rawSize, part.lz4, out);
    }
    return unpack(ctx, part.packed, part.packedSize, part.rawSize, part.lz4, out);
}

// What one thread packs with: a zstd context, and LZ4's state once needed.
struct Packer {
    Packer() : ctx(ZSTD_createCCtx()) {}
    ~Packer() { ZSTD_freeCCtx(ctx); }
    Packer(const Packer &) = delete;
    Packer &operator=(const Packer &) = delete;
    void *lz4State()
    {
        if (!lz4)
            lz4.reset(new char[std::size_t(LZ4_sizeofState())]);
        return lz4.get();
    }
    ZSTD_CCtx *ctx;
    std::unique_ptr<char[]> lz4;
};

} // namespace

// Compresses the closed blocks on worker threads; the filling thread waits
// only when several blocks are already waiting.
class CacheListStore::Compressor {
public:
    explicit Compressor(unsigned threads)
    {
        for (unsigned i = 0; i < threads; ++i)
            m_threads.emplace_back([this] { run(); });
    }
    ~Compressor()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_work.notify_all();
        for (std::thread &t : m_threads)
            t.join();
    }
    void push(Part *part, std::string raw, Slabs *slabs)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_room.wait(lock, [this] { return m_jobs.size() < 2 * m_threads.size(); });
        m_jobs.push_back(Job{part, std::move(raw), slabs});
        m_work.notify_one();
    }
    // A buffer for the next block's text: one the workers are done with, so
    // that the same few buffers go round instead of new ones for every block.
    std::string spare()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_spare.empty())
            return std::string();
        std::string s = std::move(m_spare.back());
        m_spare.pop_back();
        return s;
    }
    void waitAll()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_idle.wait(lock, [this] { return m_jobs.empty() && m_busy == 0; });
    }
    // Compresses into `scratch`, then keeps a copy of exactly the compressed
    // size: the blocks stay for as long as the list, the scratch is reused.
    // (With LZ4 when the part says so.) A part meant for a spill file is
    // written there, or kept in memory after all when it cannot be.
    static void compress(Packer &packer, Part &part, const std::string &raw, Buffer &scratch, Slabs &slabs)
    {
        part.rawSize = quint32(raw.size());
        std::size_t n = 0;
        if (part.lz4) {
            const int bound = LZ4_compressBound(int(raw.size()));
            char *out = scratch.reserve(std::size_t(bound));
            n = std::size_t(std::max(0, LZ4_compress_fast_extState(packer.lz4State(), raw.data(), out, int(raw.size()),
                                                                   bound, kSearchedAcceleration)));
        } else {
            const std::size_t bound = ZSTD_compressBound(raw.size());
            char *out = scratch.reserve(bound);
            n = ZSTD_compressCCtx(packer.ctx, out, bound, raw.data(), raw.size(), kLevel);
            n = ZSTD_isError(n) ? 0 : n;
        }
        part.packedSize = quint32(n);
        if (part.spill && (n == 0 || !part.spill->write(scratch.data.get(), n, part.spilledAt)))
            part.spill = nullptr;
        if (!part.spill)
            part.packed = n > 0 || raw.empty() ? slabs.keep(scratch.data.get(), part.packedSize) : nullptr;
    }

private:
    struct Job {
        Part *part;
        std::string raw;
        Slabs *slabs;
    };
    void run()
    {
        Packer packer;
        Buffer scratch;
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_work.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
            if (m_jobs.empty())
                break;
            Job job = std::move(m_jobs.front());
            m_jobs.pop_front();
            ++m_busy;
            m_room.notify_one();
            lock.unlock();
            compress(packer, *job.part, job.raw, scratch, *job.slabs);
            job.raw.clear();
            lock.lock();
            if (m_spare.size() < 3 * m_threads.size() + 2)
                m_spare.push_back(std::move(job.raw));
            --m_busy;
            if (m_jobs.empty() && m_busy == 0)
                m_idle.notify_all();
        }
    }

    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_work, m_room, m_idle;
    std::deque<Job> m_jobs;
    std::vector<std::string> m_spare;
    int m_busy = 0;
    bool m_stop = false;
};

// The parts cell() unpacked last: two per kind, so that the rows on screen,
// which may straddle two blocks, are unpacked once.
class CacheListStore::Unpacked {
public:
    Unpacked() : ctx(ZSTD_createDCtx()) {}
    ~Unpacked() { ZSTD_freeDCtx(ctx); }
    struct Slot {
        int block = -1;
        Buffer buffer;
    };
    ZSTD_DCtx *ctx;
    Buffer spilled;   // what was read from a spill file
    Slot cached[3][2];
    int next[3] = {0, 0, 0};
};

// What one thread of match() unpacks with and into.
struct CacheListStore::Scratch {
    Scratch() : ctx(ZSTD_createDCtx()) {}
    ~Scratch() { ZSTD_freeDCtx(ctx); }
    ZSTD_DCtx *ctx;
    Buffer shortText, longText, spilled;
};

// The compression contexts and buffer of a store that compresses its own blocks.
struct CacheListStore::Here {
    Packer packer;
    Buffer scratch;
};

CacheListStore::CacheListStore(const QStringList &columns, const QStringList &longColumns, Packing packing,
                               std::shared_ptr<Spill> spill)
    : m_slabs(std::make_unique<Slabs>()), m_spill(std::move(spill)), m_spillTried(m_spill != nullptr), m_packing(packing)
{
    if (m_spill)
        m_spills.push_back(m_spill);
    for (const QString &name : columns) {
        const int column = int(m_names.size());
        m_names.push_back(name);
        bool isLong = false;
        for (const QString &l : longColumns)
            isLong = isLong || name.compare(l, Qt::CaseInsensitive) == 0;
        // The columns a search does not look at are kept apart, so a search
        // unpacks no more than the columns it looks at.
        const int part = !ListColumns::searched(name) ? 2 : isLong ? 1 : 0;
        m_part.push_back(part);
        m_slot.push_back(m_partColumns[part]++);
        if (m_codeColumn < 0 && name.compare(QLatin1String("gcid"), Qt::CaseInsensitive) == 0)
            m_codeColumn = column;
        if (m_latColumn < 0 && name.compare(QLatin1String("latitude"), Qt::CaseInsensitive) == 0)
            m_latColumn = column;
        if (m_lonColumn < 0 && name.compare(QLatin1String("longitude"), Qt::CaseInsensitive) == 0)
            m_lonColumn = column;
    }
}

CacheListStore::~CacheListStore() = default;

QString CacheListStore::columnName(int column) const
{
    return column >= 0 && column < columnCount() ? m_names[std::size_t(column)] : QString();
}

int CacheListStore::columnOf(const QString &name) const
{
    for (int c = 0; c < columnCount(); ++c)
        if (m_names[std::size_t(c)].compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

void CacheListStore::append(const QByteArrayView *cells, bool corrected)
{
    append(cells, corrected, false, false);
}

void CacheListStore::append(const QByteArrayView *cells, bool corrected, bool unavailable, bool archived)
{
    m_unavailable.push_back(unavailable);
    m_archived.push_back(archived);
    const QByteArrayView codeText = m_codeColumn >= 0 ? cells[m_codeColumn] : QByteArrayView();
    m_codes.append(codeText.data(), std::size_t(codeText.size()));
    m_codeEnds.push_back(quint32(m_codes.size()));
    m_latitude.push_back(m_latColumn >= 0 ? coordinate(cells[m_latColumn]) : 0.0);
    m_longitude.push_back(m_lonColumn >= 0 ? coordinate(cells[m_lonColumn]) : 0.0);
    m_corrected.push_back(corrected);

    // The cells of each part, in slot order, into buffers large enough for a
    // whole block and its cells' ends.
    if (m_open[0].ends.empty()) {
        for (int p = 0; p < 3; ++p) {
            const std::size_t room = kBlockText + kBlockText / 4 + std::size_t(kBlockRows) * m_partColumns[p] * sizeof(quint32);
            if (m_open[p].text.capacity() < room)
                m_open[p].text.reserve(room);
        }
    }
    for (int c = 0; c < columnCount(); ++c) {
        Open &open = m_open[m_part[std::size_t(c)]];
        open.text.append(cells[c].data(), std::size_t(cells[c].size()));
        open.ends.push_back(quint32(open.text.size()));
    }
    ++m_rows;
    if (m_rows - m_openFirst >= kBlockRows || m_open[0].text.size() >= kBlockText || m_open[1].text.size() >= kBlockText
        || m_open[2].text.size() >= kBlockText)
        closeBlock();
}

std::string CacheListStore::payload(Open &open, std::string spare)
{
    // The text as it is, its cells' ends behind it; the open part goes on in the spare buffer.
    std::string raw;
    raw.swap(open.text);
    raw.append(reinterpret_cast<const char *>(open.ends.data()), open.ends.size() * sizeof(quint32));
    open.ends.clear();
    spare.clear();
    open.text.swap(spare);
    return raw;
}

void CacheListStore::closeBlock()
{
    if (m_rows == m_openFirst)
        return;
    auto block = std::make_unique<Block>();
    block->first = m_openFirst;
    block->count = m_rows - m_openFirst;
    Block *b = block.get();
    m_blocks.push_back(std::move(block));
    m_openFirst = m_rows;
    // The first block is compressed here; from the second on, a fill is
    // large enough to hand the work to other threads (unless this thread is
    // one of several filling stores at once).
    if (!m_compressor && m_blocks.size() > 1 && m_packing == Packing::Threads)
        m_compressor = std::make_unique<Compressor>(std::max(1u, std::min(4u, hardwareThreads() - 1)));
    if (m_packing == Packing::AsGiven) {
        for (int p = 0; p < 3; ++p) {
            b->parts[p].given = payload(m_open[p], std::string());
            b->parts[p].rawSize = quint32(b->parts[p].given.size());
        }
        return;
    }
    // The parts a search unpacks are packed with LZ4.
    b->parts[0].lz4 = true;
    b->parts[1].lz4 = true;
    // The long texts go to the spill file (made with the first block that has some).
    if (m_partColumns[1] > 0 && !m_spillTried) {
        m_spillTried = true;
        m_spill = newSpill();
        if (m_spill)
            m_spills.push_back(m_spill);
    }
    b->parts[1].spill = m_spill.get();
    for (int p = 0; p < 3; ++p) {
        if (m_compressor) {
            m_compressor->push(&b->parts[p], payload(m_open[p], m_compressor->spare()), m_slabs.get());
        } else {
            if (!m_here)
                m_here = std::make_unique<Here>();
            // The text buffer goes on as the next block's, so each part keeps one.
            std::string raw = payload(m_open[p], std::string());
            Compressor::compress(m_here->packer, b->parts[p], raw, m_here->scratch, *m_slabs);
            raw.clear();
            m_open[p].text.swap(raw);
        }
    }
}

void CacheListStore::finish()
{
    closeBlock();
    if (m_compressor) {
        m_compressor->waitAll();
        m_compressor.reset();
    }
    m_codes.shrink_to_fit();
    m_codeEnds.shrink_to_fit();
    m_latitude.shrink_to_fit();
    m_longitude.shrink_to_fit();
    m_blocks.shrink_to_fit();
    for (Open &open : m_open) {
        std::string().swap(open.text);
        std::vector<quint32>().swap(open.ends);
    }
    m_here.reset();
    m_slabs->shrink();
#ifdef __GLIBC__
    // The buffers of the fill go back to the system, from every thread's heap
    // (a store filled beside others leaves that to the one that joins them).
    if (m_packing == Packing::Threads)
        malloc_trim(0);
#endif
}

void CacheListStore::absorb(CacheListStore &&part)
{
    if (part.m_rows == 0)
        return;
    const quint32 offset = m_rows;
    const quint32 codeOffset = quint32(m_codes.size());
    m_codes.append(part.m_codes);
    m_codeEnds.reserve(m_codeEnds.size() + part.m_codeEnds.size());
    for (const quint32 end : part.m_codeEnds)
        m_codeEnds.push_back(end + codeOffset);
    m_latitude.insert(m_latitude.end(), part.m_latitude.begin(), part.m_latitude.end());
    m_longitude.insert(m_longitude.end(), part.m_longitude.begin(), part.m_longitude.end());
    m_corrected.insert(m_corrected.end(), part.m_corrected.begin(), part.m_corrected.end());
    m_unavailable.insert(m_unavailable.end(), part.m_unavailable.begin(), part.m_unavailable.end());
    m_archived.insert(m_archived.end(), part.m_archived.begin(), part.m_archived.end());
    m_slabs->absorb(*part.m_slabs);
    for (std::shared_ptr<Spill> &spill : part.m_spills)
        if (std::find(m_spills.begin(), m_spills.end(), spill) == m_spills.end())
            m_spills.push_back(std::move(spill));
    part.m_spills.clear();
    part.m_spill.reset();
    m_blocks.reserve(m_blocks.size() + part.m_blocks.size());
    for (std::unique_ptr<Block> &b : part.m_blocks) {
        b->first += offset;
        m_blocks.push_back(std::move(b));
    }
    m_rows += part.m_rows;
    m_openFirst = m_rows;

    part.m_rows = 0;
    part.m_openFirst = 0;
    std::string().swap(part.m_codes);
    std::vector<quint32>().swap(part.m_codeEnds);
    std::vector<double>().swap(part.m_latitude);
    std::vector<double>().swap(part.m_longitude);
    std::vector<bool>().swap(part.m_corrected);
    std::vector<bool>().swap(part.m_unavailable);
    std::vector<bool>().swap(part.m_archived);
    std::vector<std::unique_ptr<Block>>().swap(part.m_blocks);
    part.m_read.reset();
}

double CacheListStore::coordinateOf(QByteArrayView text) { return coordinate(text); }

bool CacheListStore::flagIsSet(QByteArrayView text)
{
    return !text.isEmpty() && text != "0" && (text == "1" || NumberText::val(QString::fromUtf8(text)) != 0);
}

QByteArrayView CacheListStore::code(quint32 row) const
{
    if (row >= m_rows)
        return QByteArrayView();
    const quint32 from = row == 0 ? 0 : m_codeEnds[row - 1];
    return QByteArrayView(m_codes.data() + from, qsizetype(m_codeEnds[row] - from));
}

namespace {
// The block that holds a row (blocks are in row order).
template <class Blocks>
std::size_t blockOf(const Blocks &blocks, quint32 row)
{
    std::size_t lo = 0, hi = blocks.size();
    while (hi - lo > 1) {
        const std::size_t mid = (lo + hi) / 2;
        if (blocks[mid]->first <= row)
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}
} // namespace

QByteArrayView CacheListStore::cell(quint32 row, int column) const
{
    if (row >= m_rows || column < 0 || column >= columnCount() || m_blocks.empty())
        return QByteArrayView();
    if (column == m_codeColumn)
        return code(row);
    const int part = m_part[std::size_t(column)];
    const std::size_t b = blockOf(m_blocks, row);
    const Block &block = *m_blocks[b];
    const std::string &given = block.parts[part].given;
    if (!given.empty()) {
        const PartView view{given.data(), given.size(), quint32(m_partColumns[part]), block.count};
        return view.cell(row - block.first, m_slot[std::size_t(column)]);
    }
    if (!m_read)
        const_cast<CacheListStore *>(this)->m_read = std::make_unique<Unpacked>();
    Unpacked &u = *m_read;
    Unpacked::Slot *slot = nullptr;
    for (Unpacked::Slot &s : u.cached[part])
        if (s.block == int(b))
            slot = &s;
    if (!slot) {
        slot = &u.cached[part][u.next[part]];
        u.next[part] = 1 - u.next[part];
        slot->block = -1;
        if (!unpackPart(u.ctx, block.parts[part], slot->buffer, u.spilled))
            return QByteArrayView();
        slot->block = int(b);
    }
    const PartView view{slot->buffer.data.get(), block.parts[part].rawSize, quint32(m_partColumns[part]), block.count};
    return view.cell(row - block.first, m_slot[std::size_t(column)]);
}

void CacheListStore::forEachCell(int column, const std::function<void(quint32, QByteArrayView)> &f) const
{
    if (column < 0 || column >= columnCount())
        return;
    if (column == m_codeColumn) {
        for (quint32 r = 0; r < m_rows; ++r)
            f(r, code(r));
        return;
    }
    const int part = m_part[std::size_t(column)];
    const int slot = m_slot[std::size_t(column)];
    ZSTD_DCtx *ctx = ZSTD_createDCtx();
    Buffer buffer, spilled;
    for (const auto &block : m_blocks) {
        const bool ok = unpackPart(ctx, block->parts[part], buffer, spilled);
        const PartView view{buffer.data.get(), block->parts[part].rawSize, quint32(m_partColumns[part]), block->count};
        for (quint32 r = 0; r < block->count; ++r)
            f(block->first + r, ok ? view.cell(r, slot) : QByteArrayView());
    }
    ZSTD_freeDCtx(ctx);
}

std::vector<quint32> CacheListStore::match(const QString &text, const std::vector<quint32> *within) const
{
    const LikeContains like(text);
    const std::size_t blocks = m_blocks.size();
    // The rows of `within` that fall in each block.
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    if (within) {
        ranges.resize(blocks);
        std::size_t i = 0;
        for (std::size_t b = 0; b < blocks; ++b) {
            const quint32 end = m_blocks[b]->first + m_blocks[b]->count;
            const std::size_t from = i;
            while (i < within->size() && (*within)[i] < end)
                ++i;
            ranges[b] = {from, i};
        }
    }
    std::vector<std::vector<quint32>> found(blocks);
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        std::unique_ptr<Scratch> scratch;
        {
            std::lock_guard<std::mutex> lock(m_scratchMutex);
            if (!m_scratch.empty()) {
                scratch = std::move(m_scratch.back());
                m_scratch.pop_back();
            }
        }
        if (!scratch)
            scratch = std::make_unique<Scratch>();
        ZSTD_DCtx *ctx = scratch->ctx;
        Buffer &shortText = scratch->shortText;
        Buffer &longText = scratch->longText;
        Buffer &spilled = scratch->spilled;
        std::vector<quint32> rest;
        std::vector<char> hit;
        for (std::size_t b = next++; b < blocks; b = next++) {
            const Block &block = *m_blocks[b];
            std::size_t from = 0, to = block.count;
            if (within) {
                from = ranges[b].first;
                to = ranges[b].second;
                if (from == to)
                    continue;
            }
            auto rowAt = [&](std::size_t i) { return within ? (*within)[i] - block.first : quint32(i); };
            hit.assign(block.count, 0);
            rest.clear();
            // The short columns first: most rows that match are found there.
            PartView view{nullptr, block.parts[0].rawSize, quint32(m_partColumns[0]), block.count};
            const bool shortOk = m_partColumns[0] == 0 || unpackPart(ctx, block.parts[0], shortText, spilled);
            view.raw = shortText.data.get();
            for (std::size_t i = from; i < to; ++i) {
                const quint32 r = rowAt(i);
                bool yes = false;
                for (int s = 0; shortOk && s < m_partColumns[0] && !yes; ++s)
                    yes = like.in(view.cell(r, s));
                if (yes)
                    hit[r] = 1;
                else
                    rest.push_back(r);
            }
            if (!rest.empty() && m_partColumns[1] > 0
                && unpackPart(ctx, block.parts[1], longText, spilled)) {
                const PartView longView{longText.data.get(), block.parts[1].rawSize, quint32(m_partColumns[1]), block.count};
                for (const quint32 r : rest) {
                    for (int s = 0; s < m_partColumns[1]; ++s) {
                        if (like.in(longView.cell(r, s))) {
                            hit[r] = 1;
                            break;
                        }
                    }
                }
            }
            std::vector<quint32> &out = found[b];
            for (quint32 r = 0; r < block.count; ++r)
                if (hit[r])
                    out.push_back(block.first + r);
        }
        std::lock_guard<std::mutex> lock(m_scratchMutex);
        m_scratch.push_back(std::move(scratch));
    };
    const std::size_t threads = std::min<std::size_t>({hardwareThreads(), 8, blocks / 2 + 1});
    std::vector<std::thread> helpers;
    for (std::size_t t = 1; t < threads; ++t)
        helpers.emplace_back(work);
    work();
    for (std::thread &t : helpers)
        t.join();
    std::size_t total = 0;
    for (const auto &f : found)
        total += f.size();
    std::vector<quint32> out;
    out.reserve(total);
    for (const auto &f : found)
        out.insert(out.end(), f.begin(), f.end());
    return out;
}

std::size_t CacheListStore::bytes() const
{
    std::size_t n = m_codes.capacity() + m_codeEnds.capacity() * sizeof(quint32)
                    + (m_latitude.capacity() + m_longitude.capacity()) * sizeof(double) + (m_corrected.capacity() + m_unavailable.capacity() + m_archived.capacity()) / 8;
    n += m_blocks.size() * sizeof(Block) + m_slabs->bytes();
    for (const std::unique_ptr<Block> &b : m_blocks)
        for (const Part &part : b->parts)
            n += part.given.capacity();
    return n;
}

std::size_t CacheListStore::spilledBytes() const
{
    std::size_t n = 0;
    for (const std::unique_ptr<Block> &b : m_blocks)
        for (const Part &part : b->parts)
            n += part.spill ? part.packedSize : 0;
    return n;
}
