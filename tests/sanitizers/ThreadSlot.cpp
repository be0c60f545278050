// A module with one thread-local pointer, loaded at run time as a plugin is: glibc gives each
// thread that reads it a heap block of its own for it (dynamic TLS). tst_LeakCheck loads
// copies of it.

namespace {

thread_local void *slot = nullptr;

} // namespace

extern "C" __attribute__((visibility("default"))) void **ostraneThreadSlot()
{
    return &slot;
}
