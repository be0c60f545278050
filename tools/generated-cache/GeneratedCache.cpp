// Qt's code generators behind a cache that every checkout on the machine shares, so that a fresh
// clone in another folder (CI) takes the generated code the developer's own build made instead of
// running the generators again. The build names this program, under the generator's name (moc,
// qmlcachegen, rcc), in place of the generator; generators.conf beside it names the checkout's
// root and build folder and the real programs.
//
// An entry is keyed on the generator's identity, its arguments with the checkout's root and build
// folder made relative, and the content of every file it reads. Outputs are kept with those two
// folders replaced by placeholders and written back with this checkout's folders, so a hit writes
// the bytes the generator would have written here.
//  - moc names every file it read in its dependency file, so its entries are found the way the
//    compiler cache's direct mode finds one: the arguments and the header's content lead to the
//    lists of files earlier runs read, and the content of the files on a list to the outputs (the
//    C++ file, its dependency file, and the JSON description when asked).
//  - qmlcachegen reads the files its command line names (the QML file, the module's qmldir, the
//    resource lists), the files those resource lists name, and the module's type descriptions
//    beside its qmldir; Qt's own modules are keyed on the times of the import folders.
//    It declares each compiled binding's registers in an order that follows where its objects
//    happen to lie in memory, so the same QML file gives different C++ from run to run: each run
//    of consecutive register declarations ("QVariant r2_2;") is put in sorted order after it
//    writes the file; nothing else in its output varies.
//  - rcc is not cached (the compiler cache hits its output) but made to write the same bytes in
//    every checkout: it writes each file's modification time, set here to one fixed second (a
//    time of 0 would be taken for none), and each file's absolute path in a comment, from which
//    the checkout's root is taken off.
// Anything else (moc's version check, its collection of JSON descriptions) goes to the generator
// unchanged. OSTRANE_GEN_CACHE_DIR moves the cache (default ~/.cache/ostrane-gen);
// OSTRANE_GEN_CACHE_MAX_MB bounds its size (default 1024): past it, the least recently used half of
// the entries goes (a hit touches its entry).

#include "ContentHash.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace fs = std::filesystem;

namespace {

constexpr std::string_view rootPlaceholder = "@OSTRANE_ROOT@";
constexpr std::string_view buildPlaceholder = "@OSTRANE_BUILD@";

std::optional<std::string> readFile(const fs::path &path)
{
    std::ifstream stream(path, std::ios::binary);
    if (!stream)
        return std::nullopt;
    std::ostringstream content;
    content << stream.rdbuf();
    if (stream.bad())
        return std::nullopt;
    return std::move(content).str();
}

bool writeFile(const fs::path &path, std::string_view content)
{
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream.write(content.data(), static_cast<std::streamsize>(content.size()));
    stream.close();
    return !stream.fail();
}

std::string replaceAll(std::string text, std::string_view from, std::string_view to)
{
    if (from.empty())
        return text;
    std::string::size_type at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
    return text;
}

std::vector<std::string> lines(std::string_view text)
{
    std::vector<std::string> result;
    std::string::size_type start = 0;
    while (start < text.size()) {
        const auto end = std::min(text.find('\n', start), text.size());
        if (end > start)
            result.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return result;
}

// A program's argument vector (the program first, a null pointer last) over strings it owns.
class ArgumentVector
{
public:
    ArgumentVector(const std::string &program, const std::vector<std::string> &arguments)
        : m_strings{program}
    {
        m_strings.insert(m_strings.end(), arguments.begin(), arguments.end());
        m_pointers.reserve(m_strings.size() + 1);
        for (std::string &argument : m_strings)
            m_pointers.push_back(argument.data());
        m_pointers.push_back(nullptr);
    }
    char **data() { return m_pointers.data(); }

private:
    std::vector<std::string> m_strings;
    std::vector<char *> m_pointers;
};

int run(const std::string &program, const std::vector<std::string> &arguments)
{
    ArgumentVector argv(program, arguments);
    pid_t child = 0;
    if (const int error = posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ); error != 0) {
        std::fprintf(stderr, "%s: cannot run: %s\n", program.c_str(), std::strerror(error));
        return 127;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return 127;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

[[noreturn]] void handOver(const std::string &program, const std::vector<std::string> &arguments)
{
    ArgumentVector argv(program, arguments);
    execv(program.c_str(), argv.data());
    std::fprintf(stderr, "%s: cannot run: %s\n", program.c_str(), std::strerror(errno));
    std::_Exit(127);
}

// The checkout's two folders, and the text that stands for them in the cache.
struct Checkout {
    std::string root;
    std::string build;

    // The longer folder first, so that a build folder inside the root is not taken for the root.
    std::string relative(std::string text) const
    {
        if (build.size() >= root.size())
            return replaceAll(replaceAll(std::move(text), build, buildPlaceholder), root, rootPlaceholder);
        return replaceAll(replaceAll(std::move(text), root, rootPlaceholder), build, buildPlaceholder);
    }
    std::string restored(std::string text) const
    {
        return replaceAll(replaceAll(std::move(text), buildPlaceholder, build), rootPlaceholder, root);
    }
    // Where the build folder lies relative to the root: generated code names sources relative to it.
    std::string layout() const
    {
        const std::string prefix = root + "/";
        return build.starts_with(prefix) ? build.substr(prefix.size()) : build;
    }
};

struct Cache {
    fs::path folder;
    Checkout checkout;

    static fs::path defaultFolder()
    {
        if (const char *chosen = std::getenv("OSTRANE_GEN_CACHE_DIR"); chosen != nullptr && *chosen != '\0')
            return chosen;
        if (const char *cacheHome = std::getenv("XDG_CACHE_HOME"); cacheHome != nullptr && *cacheHome != '\0')
            return fs::path(cacheHome) / "ostrane-gen";
        const char *home = std::getenv("HOME");
        return fs::path(home != nullptr ? home : "/tmp") / ".cache" / "ostrane-gen";
    }

    // A key that begins with the generator's identity (where it lies, its size, time and inode)
    // and the checkout's layout.
    ContentHash keyFor(std::string_view kind, const std::string &program) const
    {
        ContentHash key;
        key.addItem(kind);
        key.addItem("1");
        struct stat status {
        };
        if (stat(program.c_str(), &status) == 0) {
            key.addItem(program);
            key.addItem(std::to_string(status.st_size));
            key.addItem(std::to_string(status.st_mtim.tv_sec) + "." + std::to_string(status.st_mtim.tv_nsec));
            key.addItem(std::to_string(status.st_ino));
        }
        key.addItem(checkout.layout());
        return key;
    }

    void addArguments(ContentHash &key, const std::vector<std::string> &arguments) const
    {
        for (const std::string &argument : arguments)
            key.addItem(checkout.relative(argument));
    }

    // The hash of the files' content, in order, with the checkout's folders made relative (a
    // resource list names its files by absolute path); none when one of them cannot be read.
    std::optional<std::string> contentHash(const std::vector<std::string> &files) const
    {
        ContentHash hash;
        for (const std::string &file : files) {
            const std::optional<std::string> content = readFile(file);
            if (!content)
                return std::nullopt;
            hash.addItem(checkout.relative(*content));
        }
        return hash.hex();
    }

    // A folder to stage an entry in, on the cache's file system so that publishing it is a rename.
    std::optional<fs::path> stage() const
    {
        std::error_code error;
        fs::create_directories(folder / "staging", error);
        std::string pattern = (folder / "staging" / "XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            return std::nullopt;
        return fs::path(pattern);
    }

    // Moves a finished folder into its place; a concurrent build that got there first stored the
    // same thing.
    static void publish(const fs::path &staged, const fs::path &target)
    {
        std::error_code error;
        fs::create_directories(target.parent_path(), error);
        fs::rename(staged, target, error);
        if (error)
            fs::remove_all(staged, error);
    }

    static void touch(const fs::path &entry)
    {
        std::error_code error;
        fs::last_write_time(entry, fs::file_time_type::clock::now(), error);
    }

    void storeFile(const fs::path &from, const fs::path &to) const
    {
        if (const std::optional<std::string> content = readFile(from))
            writeFile(to, checkout.relative(*content));
    }

    bool restoreFile(const fs::path &from, const fs::path &to) const
    {
        const std::optional<std::string> content = readFile(from);
        return content && writeFile(to, checkout.restored(*content));
    }

    // Now and then, after a store: past the size bound, the least recently used half of the entries
    // goes, and so does what a killed run left staged.
    void maybePrune() const
    {
        std::random_device random;
        if (random() % 64 != 0)
            return;
        const int lock = open((folder / "prune.lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
        if (lock < 0 || flock(lock, LOCK_EX | LOCK_NB) != 0) {
            if (lock >= 0)
                close(lock);
            return;
        }
        std::error_code error;
        const auto dayAgo = fs::file_time_type::clock::now() - std::chrono::hours(24);
        for (const auto &staged : fs::directory_iterator(folder / "staging", error)) {
            if (staged.last_write_time(error) < dayAgo)
                fs::remove_all(staged.path(), error);
        }
        std::uintmax_t used = 0;
        for (const auto &file : fs::recursive_directory_iterator(folder, error)) {
            if (file.is_regular_file(error))
                used += file.file_size(error);
        }
        const char *limitText = std::getenv("OSTRANE_GEN_CACHE_MAX_MB");
        const std::uintmax_t limit = (limitText != nullptr ? std::strtoull(limitText, nullptr, 10) : 1024) << 20;
        if (used > limit) {
            std::vector<std::pair<fs::file_time_type, fs::path>> entries;
            for (const auto &kind : fs::directory_iterator(folder, error)) {
                if (!kind.is_directory(error) || kind.path().filename() == "staging")
                    continue;
                for (const auto &entry : fs::directory_iterator(kind.path(), error))
                    entries.emplace_back(entry.last_write_time(error), entry.path());
            }
            std::sort(entries.begin(), entries.end());
            for (std::size_t i = 0; i < entries.size() / 2; ++i)
                fs::remove_all(entries[i].second, error);
        }
        close(lock);
    }
};

std::optional<std::string> valueAfter(const std::vector<std::string> &arguments, std::string_view option)
{
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == option)
            return arguments[i + 1];
    }
    return std::nullopt;
}

bool has(const std::vector<std::string> &arguments, std::string_view option)
{
    return std::find(arguments.begin(), arguments.end(), option) != arguments.end();
}

// The files a make-style dependency file names after its target; none when a name holds an
// escaped space.
std::optional<std::vector<std::string>> dependencies(const std::string &text)
{
    if (text.find("\\ ") != std::string::npos)
        return std::nullopt;
    const auto colon = text.find(": ");
    if (colon == std::string::npos)
        return std::nullopt;
    std::vector<std::string> files;
    std::istringstream words(text.substr(colon + 2));
    std::string word;
    while (words >> word) {
        if (word != "\\")
            files.push_back(word);
    }
    return files;
}

int moc(const Cache &cache, const std::string &program, const std::vector<std::string> &arguments)
{
    const std::optional<std::string> output = valueAfter(arguments, "-o");
    const bool passOn = !output || !has(arguments, "--output-dep-file") || has(arguments, "--collect-json")
        || std::any_of(arguments.begin(), arguments.end(), [](const std::string &argument) {
               return argument.starts_with("--dep-file-") || argument.starts_with("@");
           });
    if (passOn || arguments.empty() || !fs::is_regular_file(arguments.back()))
        handOver(program, arguments);
    const std::optional<std::string> input = readFile(arguments.back());
    if (!input)
        handOver(program, arguments);

    ContentHash key = cache.keyFor("moc", program);
    cache.addArguments(key, arguments);
    key.addItem(*input);
    const fs::path entry = cache.folder / "moc" / key.hex();
    std::vector<std::pair<std::string, fs::path>> outputs{{"cpp", *output}, {"d", *output + ".d"}};
    if (has(arguments, "--output-json"))
        outputs.emplace_back("json", *output + ".json");

    std::error_code error;
    for (const auto &list : fs::directory_iterator(entry, error)) {
        const std::string name = list.path().filename().string();
        if (!name.starts_with("deps-"))
            continue;
        const std::optional<std::string> listed = readFile(list.path());
        if (!listed)
            continue;
        const std::optional<std::string> content = cache.contentHash(lines(cache.checkout.restored(*listed)));
        if (!content)
            continue;
        const fs::path result = entry / (name.substr(5) + "-" + *content);
        if (!fs::is_directory(result, error))
            continue;
        bool restored = true;
        for (const auto &[stored, path] : outputs)
            restored = restored && cache.restoreFile(result / stored, path);
        if (restored) {
            Cache::touch(entry);
            return 0;
        }
    }

    if (const int status = run(program, arguments); status != 0)
        return status;
    const std::optional<std::string> depended = readFile(*output + ".d");
    const std::optional<std::vector<std::string>> files = depended ? dependencies(*depended) : std::nullopt;
    if (!files || files->empty())
        return 0;
    const std::optional<std::string> content = cache.contentHash(*files);
    const std::optional<fs::path> staged = cache.stage();
    if (!content || !staged)
        return 0;
    std::string listed;
    for (const std::string &file : *files)
        listed += cache.checkout.relative(file) + "\n";
    ContentHash listHash;
    listHash.add(listed);
    const std::string listName = listHash.hex();
    for (const auto &[stored, path] : outputs)
        cache.storeFile(path, *staged / stored);
    fs::create_directories(entry, error);
    writeFile(*staged / "list", listed);
    fs::rename(*staged / "list", entry / ("deps-" + listName), error);
    Cache::publish(*staged, entry / (listName + "-" + *content));
    cache.maybePrune();
    return 0;
}

// The files a Qt resource list names, relative to its folder unless absolute.
std::vector<std::string> resourceFiles(const fs::path &list, const std::string &text)
{
    std::vector<std::string> files;
    constexpr std::string_view open = "<file";
    constexpr std::string_view close = "</file>";
    std::string::size_type at = 0;
    while ((at = text.find(open, at)) != std::string::npos) {
        const auto start = text.find('>', at);
        const auto end = start == std::string::npos ? start : text.find(close, start);
        if (end == std::string::npos)
            break;
        const fs::path named = text.substr(start + 1, end - start - 1);
        files.push_back((named.is_absolute() ? named : list.parent_path() / named).string());
        at = end + close.size();
    }
    return files;
}

int sortRegisters(const std::string &output)
{
    return run("/usr/bin/perl",
               {"-0pi", "-e",
                R"(s{((?:^[ \t]*[\w:<>, ]*[\w>][ *]+r\d+_\d+;\n)+)}{join("", sort split /(?<=\n)/, $1)}gme)", output});
}

int qmlcachegen(const Cache &cache, const std::string &program, const std::vector<std::string> &arguments)
{
    const std::optional<std::string> output = valueAfter(arguments, "-o");
    if (!output)
        handOver(program, arguments);
    std::vector<std::string> read;
    std::vector<std::string> importFolders;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string &argument = arguments[i];
        if (i > 0 && arguments[i - 1] == "-o")
            continue;
        if (i > 0 && arguments[i - 1] == "-I") {
            importFolders.push_back(argument);
            continue;
        }
        std::error_code error;
        if (!fs::is_regular_file(argument, error))
            continue;
        read.push_back(argument);
        const fs::path path(argument);
        if (path.extension() == ".qrc") {
            if (const std::optional<std::string> text = readFile(path)) {
                const std::vector<std::string> named = resourceFiles(path, *text);
                read.insert(read.end(), named.begin(), named.end());
            }
        } else if (path.filename() == "qmldir") {
            std::vector<std::string> described;
            for (const auto &file : fs::directory_iterator(path.parent_path(), error)) {
                if (file.path().extension() == ".qmltypes")
                    described.push_back(file.path().string());
            }
            std::sort(described.begin(), described.end());
            read.insert(read.end(), described.begin(), described.end());
        }
    }
    const std::optional<std::string> content = cache.contentHash(read);
    if (!content)
        handOver(program, arguments);

    ContentHash key = cache.keyFor("qmlcachegen", program);
    for (const std::string &folder : importFolders) {
        struct stat status {
        };
        key.addItem(folder);
        if (stat(folder.c_str(), &status) == 0)
            key.addItem(std::to_string(status.st_mtim.tv_sec) + "." + std::to_string(status.st_mtim.tv_nsec));
    }
    cache.addArguments(key, arguments);
    key.addItem(*content);
    const fs::path entry = cache.folder / "qmlcachegen" / key.hex();
    std::error_code error;
    if (fs::is_regular_file(entry / "cpp", error) && cache.restoreFile(entry / "cpp", *output)) {
        Cache::touch(entry);
        return 0;
    }

    if (const int status = run(program, arguments); status != 0)
        return status;
    if (!fs::is_regular_file(*output, error))
        return 0;
    if (const int status = sortRegisters(*output); status != 0)
        return status;
    if (const std::optional<fs::path> staged = cache.stage()) {
        cache.storeFile(*output, *staged / "cpp");
        Cache::publish(*staged, entry);
        cache.maybePrune();
    }
    return 0;
}

int rcc(const Checkout &checkout, const std::string &program, const std::vector<std::string> &arguments)
{
    setenv("QT_RCC_SOURCE_DATE_OVERRIDE", "1", 1);
    if (const int status = run(program, arguments); status != 0)
        return status;
    std::optional<std::string> output = valueAfter(arguments, "-o");
    if (!output)
        output = valueAfter(arguments, "--output");
    if (!output || !output->ends_with(".cpp"))
        return 0;
    const std::optional<std::string> text = readFile(*output);
    if (!text)
        return 0;
    // "  // /root/src/x.qml" above each file's data becomes "  // src/x.qml".
    const std::string commented = "// " + checkout.root + "/";
    std::string written;
    std::string::size_type start = 0;
    while (start < text->size()) {
        const auto end = std::min(text->find('\n', start), text->size() - 1) + 1;
        std::string_view line(text->data() + start, end - start);
        const auto indent = line.find_first_not_of(' ');
        if (indent != std::string_view::npos && indent > 0 && line.substr(indent).starts_with(commented)) {
            written.append(line.substr(0, indent + 3));
            written.append(line.substr(indent + commented.size()));
        } else {
            written.append(line);
        }
        start = end;
    }
    if (written != *text && !writeFile(*output, written)) {
        std::fprintf(stderr, "%s: cannot write %s\n", program.c_str(), output->c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const fs::path self = argv[0];
    const std::string kind = self.filename().string();
    std::map<std::string, std::string> settings;
    if (const std::optional<std::string> text = readFile(self.parent_path() / "generators.conf")) {
        for (const std::string &line : lines(*text)) {
            if (const auto equals = line.find('='); equals != std::string::npos)
                settings[line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    const std::string program = settings[kind];
    if (program.empty()) {
        std::fprintf(stderr, "%s: no program for %s in %s\n", argv[0], kind.c_str(),
                     (self.parent_path() / "generators.conf").c_str());
        return 2;
    }
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const Checkout checkout{settings["root"], settings["build"]};
    if (checkout.root.empty() || checkout.build.empty())
        handOver(program, arguments);
    const Cache cache{Cache::defaultFolder(), checkout};
    if (kind == "moc")
        return moc(cache, program, arguments);
    if (kind == "qmlcachegen")
        return qmlcachegen(cache, program, arguments);
    if (kind == "rcc")
        return rcc(checkout, program, arguments);
    handOver(program, arguments);
}
