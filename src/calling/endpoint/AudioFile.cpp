#include "calling/endpoint/AudioFile.h"

namespace ostrane {

size_t qHash(const AudioFile &file, size_t seed)
{
    // Hashing a few members is enough: equal files have equal members.
    return qHashMulti(seed, file.id, file.name, file.object_key, file.created_at, file.size_bytes);
}

} // namespace ostrane
