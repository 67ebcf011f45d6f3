// Feeds arbitrary bytes to what the practice record reads back from the
// person's data directory, where any program may have written: a stored word
// memory and a text's settings. The first byte chooses which.
//
// A word memory is read strictly: it is refused with Exception, or what was
// read is written back to the very bytes given (the format has one spelling
// for each memory). Settings take what they understand: every value lands
// within its bounds, and what they write reads back the same.
#include "platform/core/exception.h"
#include "study/studysettings.h"
#include "study/wordmemoryformat.h"

#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 1) {
        WordMemory memory;
        try {
            memory = WordMemoryFormat::read(bytes);
        } catch (const Exception&) {
            return 0;
        }
        const std::string written = WordMemoryFormat::write(memory);
        if (written != bytes) {
            std::fprintf(stderr, "a word memory read does not write back as it was read\n");
            std::abort();
        }
        if (!(WordMemoryFormat::read(written) == memory))
            std::abort();
        return 0;
    }
    const StudySettings settings = StudySettings::fromText(QString::fromUtf8(bytes.data(), qsizetype(bytes.size())));
    if (settings.steps < StudySettings::kMinSteps || settings.steps > StudySettings::kMaxSteps ||
        settings.size < StudySettings::kMinSize || settings.size > StudySettings::kMaxSize) {
        std::fprintf(stderr, "settings out of bounds: %d steps, size %d\n", settings.steps, settings.size);
        std::abort();
    }
    if (!(StudySettings::fromText(settings.toText()) == settings)) {
        std::fprintf(stderr, "settings do not read back as written: %s\n", settings.toText().toUtf8().constData());
        std::abort();
    }
    return 0;
}
