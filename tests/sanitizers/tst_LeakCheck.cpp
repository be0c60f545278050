// LeakSanitizer under the options every test runs with (scripts/test.sh): it still finds a
// leak, also one made in a callback of GLib's main loop, it still sees what only a plugin's
// thread-local variable holds, and its check at exit survives a thread-local block that begins
// 16 bytes into a page.

#include "support/BuildPaths.h"
#include "support/TestRegistry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sanitizer/lsan_interface.h>

#include <dlfcn.h>
#include <glib.h>

#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using SlotFunction = void **(*)();

constexpr std::uintptr_t kPage = 4096;
constexpr std::uintptr_t kMask = 0x5a5a5a5a5a5a5a5a;

/// A block of the runtime's smallest size class, as glibc asks for one pointer's thread-local
/// block.
constexpr std::size_t kSmall = sizeof(void *);

/// Allocates and returns a block that nothing in the process points to: the pointer is made
/// and masked on a thread that then ends, so no live stack or register holds it.
std::uintptr_t hiddenBlock()
{
    std::uintptr_t masked = 0;
    std::thread([&masked] { masked = reinterpret_cast<std::uintptr_t>(std::malloc(64)) ^ kMask; }).join();
    return masked;
}

/// As `hiddenBlock`, from a callback that a GLib main loop dispatches: how the event loop and
/// GStreamer call the application's code, so GLib's frames are on the block's stack.
std::uintptr_t hiddenBlockFromAGLibCallback()
{
    std::uintptr_t masked = 0;
    std::thread([&masked] {
        GMainContext *context = g_main_context_new();
        GSource *idle = g_idle_source_new();
        g_source_set_callback(
            idle,
            [](gpointer out) -> gboolean {
                *static_cast<std::uintptr_t *>(out) = reinterpret_cast<std::uintptr_t>(std::malloc(64)) ^ kMask;
                return G_SOURCE_REMOVE;
            },
            &masked, nullptr);
        g_source_attach(idle, context);
        g_source_unref(idle);
        while (g_main_context_iteration(context, FALSE)) {}
        g_main_context_unref(context);
    }).join();
    return masked;
}

/// Stores a fresh block in the calling thread's slot, from a frame that is gone once it returns.
[[gnu::noinline]] void fillSlot(SlotFunction slot)
{
    *slot() = std::malloc(64);
}

/// Takes small blocks until the allocator's next one, going by the step between the last two,
/// will begin 16 bytes into a page. The blocks stay taken.
bool steerNextSmallBlock(std::vector<void *> &taken)
{
    taken.push_back(std::malloc(kSmall));
    for (int i = 0; i < 4 * int(kPage); ++i) {
        void *next = std::malloc(kSmall);
        const auto step = reinterpret_cast<std::intptr_t>(next) - reinterpret_cast<std::intptr_t>(taken.back());
        taken.push_back(next);
        if ((reinterpret_cast<std::uintptr_t>(next) + std::uintptr_t(step)) % kPage == 16)
            return true;
    }
    return false;
}

} // namespace

class TestLeakCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void aLeakIsFound_data();
    void aLeakIsFound();
    void whatAPluginsThreadLocalHoldsIsNoLeak();
    void aThreadLocalBlockSixteenBytesIntoAPage();

private:
    /// A fresh copy of the module, loaded: its own thread-local block in every thread.
    SlotFunction loadCopy();

    QTemporaryDir m_folder;
    int m_copies = 0;
};

void TestLeakCheck::initTestCase()
{
    QVERIFY(m_folder.isValid());
    QVERIFY(QFile::exists(ostrane::test::buildPath("ostrane_thread_slot.so")));
}

SlotFunction TestLeakCheck::loadCopy()
{
    // A module loaded twice from one file is one module: each copy gets a file of its own.
    const QString copy = m_folder.filePath(QStringLiteral("slot-%1.so").arg(++m_copies));
    if (!QFile::copy(ostrane::test::buildPath("ostrane_thread_slot.so"), copy))
        return nullptr;
    // Never closed: a module whose thread-local blocks threads still hold stays loaded.
    void *module = dlopen(QFile::encodeName(copy).constData(), RTLD_NOW | RTLD_LOCAL);
    return module ? reinterpret_cast<SlotFunction>(dlsym(module, "ostraneThreadSlot")) : nullptr;
}

void TestLeakCheck::aLeakIsFound_data()
{
    QTest::addColumn<bool>("fromAGLibCallback");
    QTest::newRow("plain") << false;
    // What GLib allocates for itself is passed over, not all that is allocated under its frames.
    QTest::newRow("in a GLib callback") << true;
}

void TestLeakCheck::aLeakIsFound()
{
    QFETCH(bool, fromAGLibCallback);
    const std::uintptr_t masked = fromAGLibCallback ? hiddenBlockFromAGLibCallback() : hiddenBlock();
    QCOMPARE(__lsan_do_recoverable_leak_check(), 1);
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the pointer was hidden from the check on purpose
    std::free(reinterpret_cast<void *>(masked ^ kMask));
    QCOMPARE(__lsan_do_recoverable_leak_check(), 0);
}

void TestLeakCheck::whatAPluginsThreadLocalHoldsIsNoLeak()
{
    const SlotFunction slot = loadCopy();
    QVERIFY(slot);
    fillSlot(slot);
    QCOMPARE(__lsan_do_recoverable_leak_check(), 0);
    std::free(*slot());
    *slot() = nullptr;
}

void TestLeakCheck::aThreadLocalBlockSixteenBytesIntoAPage()
{
    // The runtime's older guess at glibc's layout takes the 16 bytes before such a block for a
    // header of glibc 2.19 ({size, start}); with the runtime's own allocator they are its chunk
    // header, so it notes the block at a small address with a size of gigabytes, and the leak
    // check's thread-stopping tracer faults reading it. That guess runs only where the runtime
    // follows __tls_get_addr, which the tests' options turn off.
    std::vector<SlotFunction> slots;
    for (int i = 0; i < 8; ++i) {
        slots.push_back(loadCopy());
        QVERIFY(slots.back());
    }
    std::vector<void *> taken;
    bool placed = false;
    for (const SlotFunction slot : slots) {
        QVERIFY(steerNextSmallBlock(taken));
        // The first read on this thread makes its block of this copy.
        if (reinterpret_cast<std::uintptr_t>(slot()) % kPage == 16) {
            placed = true;
            break;
        }
    }
    QVERIFY2(placed, "no copy's block began 16 bytes into a page");
    // This thread is one the tracer stops; the same check runs again at exit.
    QCOMPARE(__lsan_do_recoverable_leak_check(), 0);
    for (void *block : taken)
        std::free(block);
}

OSTRANE_TEST_MAIN(TestLeakCheck)
#include "tst_LeakCheck.moc"
