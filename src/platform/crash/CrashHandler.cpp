/*
 * Writes a crash report as two JSON texts, a header line and a body, when the process gets one of
 * a few fatal signals, and then hands the signal to its default action. install() does the work
 * that needs Qt or the heap in advance: it fills the fixed texts of g_crashState, warms up
 * backtrace() and registers the handler last. At a crash, onCrashSignal() calls
 * crashWriteReport(), which collects the stack, reads /proc/self/maps to tie addresses to loaded
 * files, and streams the text through one buffer to a file. The helpers share g_crashState, so
 * they serve one report at a time.
 */
#include "platform/crash/CrashHandler.h"

#include "foundation/core/BundleInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>

#include <elf.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <sys/utsname.h>
#include <ucontext.h>
#include <unistd.h>

// Nothing below the signal handler's entry may allocate, lock or call into Qt: all text is
// prepared by install() into fixed buffers, and the handler's own state lives in static storage.

namespace ostrane {

namespace {

// Each signal listed here needs a case in crashSignalName(), whose result is written without a
// null check.
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGABRT};
constexpr int kCrashMaxFrames = 160;
// Images and ranges past these limits are left out; a frame in one of them is written with its
// plain address and image index -1.
constexpr int kCrashMaxImages = 512;
constexpr int kCrashMaxRanges = 2048;
constexpr std::size_t kCrashPathLength = 256;
constexpr std::size_t kCrashAltStackSize = std::size_t{256} * 1024;

// One loaded file. A name or path longer than 255 bytes is cut. buildId has room for 32 bytes as
// 64 hex digits and the NUL, and stays empty when no id was found.
struct CrashImage {
    // What loading added to the file's own virtual addresses; subtracting it from an address in
    // memory gives the address the file's symbols use.
    uintptr_t bias = 0;
    char name[kCrashPathLength] = {};
    char path[kCrashPathLength] = {};
    char buildId[2 * 32 + 1] = {};
};

// One executable mapping, from start up to but not including end; image is an index into
// CrashState::images.
struct CrashRange {
    uintptr_t start = 0;
    uintptr_t end = 0;
    int image = -1;
};

// The handler's working memory, kept off the heap and off the signal stack. install() fills the
// first four texts; the rest is written during a crash.
struct CrashState {
    char folder[1024] = {};
    char executable[128] = {};
    char header[4096] = {};
    char bodyStart[1024] = {};
    CrashImage images[kCrashMaxImages];
    int imageCount = 0;
    CrashRange ranges[kCrashMaxRanges];
    int rangeCount = 0;
    void *frames[kCrashMaxFrames] = {};
    char mapsLine[1024] = {};
    char mapsChunk[4096] = {};
    char out[8192] = {};
    std::size_t outLength = 0;
    int fd = -1;
};

CrashState g_crashState;
// Set at the first crash and left set: a later crash signal, such as a different fault while the
// report is being written, skips the report and goes to the default action.
volatile sig_atomic_t g_crashing = 0;
bool g_crashInstalled = false;

// ---- signal-safe text output ------------------------------------------------------------------

void crashFlush()
{
    std::size_t done = 0;
    // write() may take only part of the buffer, so the remainder is offered again, and an
    // interrupted call is repeated.
    while (done < g_crashState.outLength) {
        const ssize_t n = ::write(g_crashState.fd, g_crashState.out + done, g_crashState.outLength - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += std::size_t(n);
    }
    // Emptied after a failed write too. The unwritten bytes are lost, but crashPut() relies on
    // finding room after a flush.
    g_crashState.outLength = 0;
}

void crashPut(const char *text, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i) {
        if (g_crashState.outLength == sizeof g_crashState.out)
            crashFlush();
        g_crashState.out[g_crashState.outLength++] = text[i];
    }
}

void crashPut(const char *text)
{
    crashPut(text, std::strlen(text));
}

/// The decimal digits of a number into `text` (at least 21 characters), with a closing NUL.
void crashDecimal(uint64_t value, char *text)
{
    char digits[24];
    int n = 0;
    // Digits come out lowest first and are turned round below: 305 gives 5, 0, 3 and then "305".
    // The loop runs at least once, so 0 gives "0". The largest value has 20 digits, hence the 21
    // characters with the NUL.
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int i = 0; i < n; ++i)
        text[i] = digits[n - 1 - i];
    text[n] = '\0';
}

void crashPutUnsigned(uint64_t value)
{
    char text[24];
    crashDecimal(value, text);
    crashPut(text);
}

/// A JSON string of bytes as they are (UTF-8 passes through), quotes, backslashes and control
/// characters escaped.
void crashPutString(const char *text)
{
    static const char hex[] = "0123456789abcdef";
    crashPut("\"");
    for (const char *c = text; *c != '\0'; ++c) {
        // Unsigned, because a plain char can be negative for the bytes of UTF-8 text, which would
        // then pass for control characters in the comparison with 0x20.
        const auto byte = static_cast<unsigned char>(*c);
        if (byte == '"' || byte == '\\') {
            const char escaped[2] = {'\\', char(byte)};
            crashPut(escaped, 2);
        } else if (byte < 0x20) {
            const char escaped[6] = {'\\', 'u', '0', '0', hex[byte >> 4], hex[byte & 15]};
            crashPut(escaped, 6);
        } else {
            crashPut(c, 1);
        }
    }
    crashPut("\"");
}

void crashCopy(char *target, std::size_t capacity, const char *source, std::size_t length)
{
    // Cuts what does not fit and always leaves room for the NUL: a capacity of 256 takes 255
    // bytes.
    const std::size_t n = length < capacity - 1 ? length : capacity - 1;
    std::memcpy(target, source, n);
    target[n] = '\0';
}

// ---- the loaded images -------------------------------------------------------------------------

uintptr_t crashParseHex(const char *&c)
{
    // Moves the caller's pointer to the first character that is not a lowercase hex digit, so the
    // caller can check the separator. "1a-" gives 1 * 16 + 10 = 26 and leaves the pointer at the
    // dash.
    uintptr_t value = 0;
    for (;; ++c) {
        if (*c >= '0' && *c <= '9')
            value = value * 16 + uintptr_t(*c - '0');
        else if (*c >= 'a' && *c <= 'f')
            value = value * 16 + uintptr_t(*c - 'a' + 10);
        else
            return value;
    }
}

// The addresses below are read as numbers from /proc/self/maps and the ELF headers; each is
// made a pointer only to read what is mapped there, so no pointer's provenance is lost.
// NOLINTBEGIN(performance-no-int-to-ptr)
/// The GNU build id in the notes of the image whose ELF header is mapped readable at `base`
/// (the first mapping of its file); false when it has none. Sets the image's load bias.
bool crashReadImage(CrashImage &image, uintptr_t base, uintptr_t mappedEnd)
{
    // The size checks come before the reads they guard, since touching memory past the mapping
    // could fault inside the handler.
    if (mappedEnd - base < sizeof(ElfW(Ehdr)))
        return false;
    const auto *elf = reinterpret_cast<const ElfW(Ehdr) *>(base);
    // The program headers are read as an array below, so their entry size must match this build's
    // structure.
    if (std::memcmp(elf->e_ident, ELFMAG, SELFMAG) != 0 || elf->e_phentsize != sizeof(ElfW(Phdr)))
        return false;
    if (elf->e_phoff + uintptr_t(elf->e_phnum) * sizeof(ElfW(Phdr)) > mappedEnd - base)
        return false;
    const auto *headers = reinterpret_cast<const ElfW(Phdr) *>(base + elf->e_phoff);
    bool biased = false;
    for (int i = 0; i < elf->e_phnum; ++i) {
        if (headers[i].p_type == PT_LOAD && headers[i].p_offset == 0) {
            // The segment at file offset 0 is the one mapped at base. With p_vaddr 0, as is common
            // in shared libraries, the bias is base itself; an executable linked at 0x400000 and
            // mapped there gets 0.
            image.bias = base - headers[i].p_vaddr;
            biased = true;
            break;
        }
    }
    if (!biased)
        return false;
    for (int i = 0; i < elf->e_phnum; ++i) {
        if (headers[i].p_type != PT_NOTE)
            continue;
        uintptr_t note = image.bias + headers[i].p_vaddr;
        const uintptr_t end = note + headers[i].p_filesz;
        if (note < base || end > mappedEnd)
            continue; // not inside the readable first mapping
        // A note is a header, a name and a description, the last two padded to four bytes. For a
        // build id of 20 bytes that makes 12 + 4 + 20, so the next note starts 36 bytes on.
        while (note + sizeof(ElfW(Nhdr)) <= end) {
            const auto *header = reinterpret_cast<const ElfW(Nhdr) *>(note);
            const uintptr_t name = note + sizeof(ElfW(Nhdr));
            const uintptr_t desc = name + ((header->n_namesz + 3) & ~3u);
            const uintptr_t next = desc + ((header->n_descsz + 3) & ~3u);
            if (next > end)
                break;
            // The name's size counts its NUL, so "GNU" is four bytes.
            if (header->n_type == NT_GNU_BUILD_ID && header->n_namesz == 4
                && std::memcmp(reinterpret_cast<const void *>(name), "GNU", 4) == 0) {
                static const char hex[] = "0123456789abcdef";
                const auto *bytes = reinterpret_cast<const unsigned char *>(desc);
                // A longer id is cut to the 32 bytes that buildId can hold; 20 bytes give 40
                // digits.
                const std::size_t count = header->n_descsz < 32 ? header->n_descsz : 32;
                for (std::size_t b = 0; b < count; ++b) {
                    image.buildId[2 * b] = hex[bytes[b] >> 4];
                    image.buildId[2 * b + 1] = hex[bytes[b] & 15];
                }
                image.buildId[2 * count] = '\0';
                return true;
            }
            note = next;
        }
    }
    // An image without a build id is kept all the same: its bias is known, and the report just
    // leaves out its uuid.
    return true;
}
// NOLINTEND(performance-no-int-to-ptr)

/// One line of /proc/self/maps: "start-end perms offset dev inode   path".
void crashTakeMapping(const char *line)
{
    const char *c = line;
    const uintptr_t start = crashParseHex(c);
    if (*c++ != '-')
        return;
    const uintptr_t end = crashParseHex(c);
    if (*c++ != ' ')
        return;
    const bool readable = c[0] == 'r';
    const bool executable = c[2] == 'x';
    // The permissions are four characters, such as r-xp, followed by a space, so the offset starts
    // five further on.
    c += 5;
    const uintptr_t offset = crashParseHex(c);
    // Skip device and inode to the path.
    for (int fields = 0; fields < 2 && *c != '\0'; ++fields) {
        while (*c == ' ')
            ++c;
        while (*c != ' ' && *c != '\0')
            ++c;
    }
    while (*c == ' ')
        ++c;
    if (*c != '/')
        return; // anonymous memory, the stack, [vdso]: no file to name
    const char *path = c;
    const std::size_t length = std::strlen(path);

    int image = -1;
    // Searches from the newest image, as the mappings of one file usually follow each other. The
    // comparison stops after 255 bytes, so that a longer path still matches its shortened copy.
    for (int i = g_crashState.imageCount - 1; i >= 0; --i) {
        if (std::strncmp(g_crashState.images[i].path, path, sizeof g_crashState.images[i].path - 1) == 0) {
            image = i;
            break;
        }
    }
    // The ELF header sits at file offset 0, so an image is made from a readable mapping of that
    // part; later mappings of the same file find it by path.
    if (image < 0 && offset == 0 && readable && g_crashState.imageCount < kCrashMaxImages) {
        CrashImage &made = g_crashState.images[g_crashState.imageCount];
        // The slot may hold the remains of a file that crashReadImage() refused, as the count
        // grows only on success.
        made = CrashImage{};
        crashCopy(made.path, sizeof made.path, path, length);
        // The path starts with a slash, so one is always found.
        const char *slash = std::strrchr(path, '/');
        crashCopy(made.name, sizeof made.name, slash + 1, std::strlen(slash + 1));
        if (crashReadImage(made, start, end))
            image = g_crashState.imageCount++;
    }
    // Frames point into code, so only executable mappings are kept for the lookup.
    if (image >= 0 && executable && g_crashState.rangeCount < kCrashMaxRanges)
        g_crashState.ranges[g_crashState.rangeCount++] = CrashRange{start, end, image};
}

void crashReadMappings()
{
    g_crashState.imageCount = 0;
    g_crashState.rangeCount = 0;
    // Read during the crash and not in install(), so that libraries loaded in between are found.
    const int fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    // Kept across reads, as a line may begin in one chunk and end in the next.
    std::size_t lineLength = 0;
    for (;;) {
        const ssize_t n = ::read(fd, g_crashState.mapsChunk, sizeof g_crashState.mapsChunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        for (ssize_t i = 0; i < n; ++i) {
            const char c = g_crashState.mapsChunk[i];
            if (c == '\n') {
                g_crashState.mapsLine[lineLength] = '\0';
                crashTakeMapping(g_crashState.mapsLine);
                lineLength = 0;
            } else if (lineLength < sizeof g_crashState.mapsLine - 1) {
                // Characters past the first 1023 are dropped, which shortens the path at the end
                // of a very long line.
                g_crashState.mapsLine[lineLength++] = c;
            }
        }
    }
    ::close(fd);
}

int crashImageOf(uintptr_t address)
{
    for (int i = 0; i < g_crashState.rangeCount; ++i) {
        if (address >= g_crashState.ranges[i].start && address < g_crashState.ranges[i].end)
            return g_crashState.ranges[i].image;
    }
    // Code outside the recorded images, such as [vdso] or code generated at run time, ends up
    // here.
    return -1;
}

// ---- the report --------------------------------------------------------------------------------

const char *crashSignalName(int signal)
{
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGILL:
        return "SIGILL";
    case SIGFPE:
        return "SIGFPE";
    case SIGTRAP:
        return "SIGTRAP";
    case SIGABRT:
        return "SIGABRT";
    default:
        return nullptr;
    }
}

/// The kind of fault, as the kernel reports it in si_code; none for a code it does not name.
const char *crashFaultKind(int signal, int code)
{
    // These two codes mean the same for every signal. The codes below share their numbers between
    // signals, so they can only be told apart per signal.
    if (code == SI_USER)
        return "SI_USER";
    if (code == SI_TKILL)
        return "SI_TKILL";
    switch (signal) {
    case SIGSEGV:
        return code == SEGV_MAPERR ? "SEGV_MAPERR" : code == SEGV_ACCERR ? "SEGV_ACCERR" : nullptr;
    case SIGBUS:
        return code == BUS_ADRALN ? "BUS_ADRALN"
            : code == BUS_ADRERR  ? "BUS_ADRERR"
            : code == BUS_OBJERR  ? "BUS_OBJERR"
                                  : nullptr;
    case SIGILL:
        return code == ILL_ILLOPC ? "ILL_ILLOPC" : code == ILL_PRVOPC ? "ILL_PRVOPC" : nullptr;
    case SIGFPE:
        return code == FPE_INTDIV ? "FPE_INTDIV" : code == FPE_FLTDIV ? "FPE_FLTDIV" : nullptr;
    default:
        return nullptr;
    }
}

// The instruction at which the signal interrupted the thread, from the saved registers. It is 0
// without a context or on other architectures.
uintptr_t crashProgramCounter(void *context)
{
    if (context == nullptr)
        return 0;
    const auto *uc = static_cast<const ucontext_t *>(context);
#if defined(__x86_64__)
    return uintptr_t(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return uintptr_t(uc->uc_mcontext.pc);
#else
    (void)uc;
    return 0;
#endif
}

void crashWriteReport(int signal, const siginfo_t *info, void *context)
{
    int frameCount = backtrace(g_crashState.frames, kCrashMaxFrames);
    // The handler's own frames come first: start at the faulting instruction when it is there.
    const uintptr_t pc = crashProgramCounter(context);
    // Stays 0 when no frame equals the program counter; the handler's own frames are then written
    // too.
    int first = 0;
    for (int i = 0; i < frameCount; ++i) {
        if (uintptr_t(g_crashState.frames[i]) == pc) {
            first = i;
            break;
        }
    }
    crashReadMappings();

    // Both hold the longest possible path: 1023 bytes of folder, 2 of "/.", 255 of stem, 5 of
    // ".part" and the NUL make 1286.
    char name[1400];
    char part[1400];
    struct timespec now {
    };
    clock_gettime(CLOCK_REALTIME, &now);
    // "<folder>/.<executable>-<seconds>-<pid>.part" becomes "<folder>/<executable>-<seconds>-<pid>.ips".
    char stem[256];
    // An executable name of 127 bytes, two dashes and two numbers of up to 20 digits come to 169,
    // so the cut at 255 is not reached.
    std::size_t stemLength = 0;
    const auto append = [&stem, &stemLength](const char *text) {
        for (const char *c = text; *c != '\0' && stemLength < sizeof stem - 1; ++c)
            stem[stemLength++] = *c;
        stem[stemLength] = '\0';
    };
    const auto appendNumber = [&append](uint64_t value) {
        char text[24];
        crashDecimal(value, text);
        append(text);
    };
    append(g_crashState.executable);
    append("-");
    appendNumber(uint64_t(now.tv_sec));
    append("-");
    appendNumber(uint64_t(::getpid()));
    const auto join = [](char *target, std::size_t capacity, const char *a, const char *b, const char *c,
                         const char *d) {
        std::size_t n = 0;
        for (const char *piece : {a, b, c, d}) {
            for (const char *ch = piece; *ch != '\0' && n < capacity - 1; ++ch)
                target[n++] = *ch;
        }
        target[n] = '\0';
    };
    join(part, sizeof part, g_crashState.folder, "/.", stem, ".part");
    join(name, sizeof name, g_crashState.folder, "/", stem, ".ips");

    // O_EXCL makes an existing file of that name an error, so the handler never writes into a file
    // it did not create. The file is readable and writable by its owner alone.
    g_crashState.fd = ::open(part, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (g_crashState.fd < 0)
        return;
    g_crashState.outLength = 0;
    // The header is a complete JSON object on a line of its own. bodyStart opens a second object
    // and ends in a comma; the pieces written from here on have to continue and close it.
    crashPut(g_crashState.header);
    crashPut("\n");
    crashPut(g_crashState.bodyStart);
    crashPut("\"exception\":{");
    // An unnamed code leaves the type out altogether; the signal's name is written in either case.
    const char *kind = info != nullptr ? crashFaultKind(signal, info->si_code) : nullptr;
    if (kind != nullptr) {
        crashPut("\"type\":");
        crashPutString(kind);
        crashPut(",");
    }
    crashPut("\"signal\":");
    crashPutString(crashSignalName(signal));
    // Only the thread that runs the handler is described, so the list has one entry and the
    // faulting index is 0.
    crashPut("},\"faultingThread\":0,\"threads\":[{\"triggered\":true,\"frames\":[");
    for (int i = first; i < frameCount; ++i) {
        const auto address = uintptr_t(g_crashState.frames[i]);
        const int image = crashImageOf(address);
        crashPut(i == first ? "{\"imageOffset\":" : ",{\"imageOffset\":");
        // The address in the file's own terms: with a bias of 0x7f0000000000, the address
        // 0x7f0000001234 becomes 0x1234, written in decimal as 4660. Outside the known images the
        // address is written as it is.
        crashPutUnsigned(image >= 0 ? address - g_crashState.images[image].bias : address);
        crashPut(",\"imageIndex\":");
        if (image >= 0)
            crashPutUnsigned(uint64_t(image));
        else
            crashPut("-1");
        crashPut("}");
    }
    crashPut("]}],\"usedImages\":[");
    // Written in the order of the images array, since imageIndex above counts into this list.
    for (int i = 0; i < g_crashState.imageCount; ++i) {
        const CrashImage &image = g_crashState.images[i];
        crashPut(i == 0 ? "{\"name\":" : ",{\"name\":");
        crashPutString(image.name);
        crashPut(",\"path\":");
        crashPutString(image.path);
        if (image.buildId[0] != '\0') {
            crashPut(",\"uuid\":");
            crashPutString(image.buildId);
        }
        // This is the bias, so base plus imageOffset gives back the address in memory.
        crashPut(",\"base\":");
        crashPutUnsigned(image.bias);
        crashPut("}");
    }
    crashPut("]}\n");
    // Sends out what the buffer still holds. fsync() comes before rename(), so the .ips name is
    // given only after the kernel has been asked to store the data.
    crashFlush();
    ::fsync(g_crashState.fd);
    ::close(g_crashState.fd);
    ::rename(part, name);
}

void onCrashSignal(int signal, siginfo_t *info, void *context)
{
    // The interrupted code may be about to read errno, which the calls made here change.
    const int savedErrno = errno;
    if (g_crashing == 0) {
        g_crashing = 1;
        crashWriteReport(signal, info, context);
    }
    // Then the signal's own course: a core dump or the end of the process, as without us. A
    // fault repeats when the instruction runs again; a sent signal is raised anew, and waits
    // until this handler has returned.
    struct sigaction standard {
    };
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    sigaction(signal, &standard, nullptr);
    // si_code is 0 for SI_USER and negative for SI_TKILL, which abort() and raise() bring, so
    // signals sent by a process are told from faults by their sign.
    if (info == nullptr || info->si_code <= 0)
        raise(signal);
    errno = savedErrno;
}

// Called from install() and not from the handler, so it may use Qt and the heap; the same holds
// for crashMachine().
QByteArray crashOsVersion()
{
    QString text = QSysInfo::prettyProductName();
    struct utsname names {
    };
    if (uname(&names) == 0)
        text += QStringLiteral(" (") + QString::fromLocal8Bit(names.sysname) + u' '
            + QString::fromLocal8Bit(names.release) + u')';
    return text.toUtf8();
}

QString crashMachine()
{
    QFile product(QStringLiteral("/sys/class/dmi/id/product_name"));
    QString name;
    if (product.open(QIODevice::ReadOnly))
        name = QString::fromUtf8(product.read(200)).trimmed();
    const QString architecture = QSysInfo::currentCpuArchitecture();
    // The product name may be missing or unreadable; the architecture then stands alone, otherwise
    // it follows in brackets.
    return name.isEmpty() ? architecture : name + QStringLiteral(" (") + architecture + u')';
}

bool crashFill(char *target, std::size_t capacity, const QByteArray &text)
{
    // Refuses instead of cutting, since half a JSON text or half a path would spoil the report.
    // The text must be shorter than the buffer, to leave room for the NUL.
    if (std::size_t(text.size()) >= capacity)
        return false;
    std::memcpy(target, text.constData(), std::size_t(text.size()));
    target[text.size()] = '\0';
    return true;
}

} // namespace

QString CrashHandler::folderFor(const QString &bundleID)
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // Unset, empty and relative values all fall back to the default, as the XDG base directory
    // rules ask for absolute paths.
    if (!QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    QString folder = state + u'/' + bundleID + QStringLiteral("/crash-reports");
    // Permissions are set only when the folder is made here; an existing folder keeps its own.
    if (!QFileInfo::exists(folder)) {
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    return folder;
}

CrashHandler::Identity CrashHandler::identityOf(const BundleInfo &bundle)
{
    return Identity{.appVersion = bundle.text(QStringLiteral("CFBundleShortVersionString")),
                    .build = bundle.bundleVersion(),
                    .bundleID = bundle.text(QStringLiteral("CFBundleIdentifier")),
                    .executable = bundle.executableName()};
}

// Needs a folder that exists, as the handler creates only files in it. After one successful call,
// further calls return false and change nothing.
bool CrashHandler::install(const QString &folder, const Identity &identity)
{
    if (g_crashInstalled)
        return false;
    const QJsonObject header{{QStringLiteral("app_version"), identity.appVersion},
                             {QStringLiteral("build_version"), identity.build},
                             {QStringLiteral("os_version"), QString::fromUtf8(crashOsVersion())},
                             {QStringLiteral("bundleID"), identity.bundleID},
                             {QStringLiteral("bug_type"), QStringLiteral("309")}};
    // Goes through QJsonDocument so that the name is escaped, and is then cut out of its small
    // object. {"m":"x86_64"} has 14 characters: skipping the first five and dropping the closing
    // brace leaves 8, the name with its quotes.
    const QByteArray model =
        QJsonDocument(QJsonObject{{QStringLiteral("m"), crashMachine()}}).toJson(QJsonDocument::Compact);
    // {"m":"…"} → {"modelCode":"…",
    const QByteArray bodyStart = "{\"modelCode\":" + model.mid(5, model.size() - 6) + ',';
    // The texts are in place before the first sigaction() below, since a crash can come right
    // after it.
    if (!crashFill(g_crashState.folder, sizeof g_crashState.folder, QFile::encodeName(folder))
        || !crashFill(g_crashState.executable, sizeof g_crashState.executable, QFile::encodeName(identity.executable))
        || !crashFill(g_crashState.header, sizeof g_crashState.header,
                      QJsonDocument(header).toJson(QJsonDocument::Compact))
        || !crashFill(g_crashState.bodyStart, sizeof g_crashState.bodyStart, bodyStart))
        return false;

    // The first backtrace loads the unwinder, which allocates: do it now, not in the handler.
    void *warm[4];
    backtrace(warm, 4);

    // Its own stack, so that a stack overflow can still be reported.
    static std::array<char, kCrashAltStackSize> alternateStack;
    stack_t stack{};
    // sigaltstack() applies to the calling thread only, so install() belongs on the thread whose
    // overflow is to be reported.
    stack.ss_sp = alternateStack.data();
    stack.ss_size = alternateStack.size();
    if (sigaltstack(&stack, nullptr) != 0)
        return false;

    struct sigaction action {
    };
    action.sa_sigaction = onCrashSignal;
    // SA_ONSTACK selects the stack set above, and SA_SIGINFO passes the fault's details. With the
    // empty mask a different crash signal can interrupt the handler, and g_crashing then keeps it
    // from starting a second report.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const int signal : kCrashSignals) {
        if (sigaction(signal, &action, nullptr) != 0)
            return false;
    }
    g_crashInstalled = true;
    return true;
}

} // namespace ostrane
