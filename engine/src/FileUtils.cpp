/*
 * Finds, reads and writes files, and converts property lists between XML and Value trees. Reads
 * first resolve a name through fullPathForFilename, which looks in the in-memory store, at
 * absolute paths, in the search paths in order, and last in the working directory. Paths under the
 * writable folder are kept in a map while in-memory mode is on, so most file operations test
 * inMemory before they touch the disk. Property list reading goes from text through an XML
 * document to parseNode, and writing goes the opposite way through writeNode. Successful changes
 * on disk are reported through changed().
 */
#include "engine/FileUtils.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <pugixml.hpp>

#include "engine/Log.h"
#include "native/AtomicWrite.h"
#include "native/Machine.h"

namespace engine {

namespace fs = std::filesystem;

FileUtils* FileUtils::getInstance() {
    static FileUtils instance;
    return &instance;
}

static std::string withSlash(std::string p) {
    // Directories are later joined to names by plain concatenation, so "assets" becomes "assets/".
    // An empty path stays empty, since a lone slash would turn it into the root folder.
    if (!p.empty() && p.back() != '/') p += '/';
    return p;
}

// Search paths are kept absolute so that lookups never depend on the working directory (and
// the texture worker thread can read full paths without touching the search list).
static std::string absoluteDir(const std::string& p) {
    std::error_code ec;
    fs::path abs = fs::absolute(p, ec);
    // Normalising works on the text alone, so "/a/b/../c" becomes "/a/c/" even if no such folder
    // exists. If the absolute path cannot be formed, the path is kept as given.
    return withSlash(ec ? p : abs.lexically_normal().string());
}

// Replaces the whole list. The order given is the lookup order, and the first folder that has the
// file wins.
void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    searchPaths_.clear();
    for (const auto& p : paths)
        searchPaths_.push_back(absoluteDir(p));
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    std::string p = absoluteDir(path);
    // A path put in front overrides files of the same name in the folders already listed.
    if (front)
        searchPaths_.insert(searchPaths_.begin(), p);
    else
        searchPaths_.push_back(p);
}

bool FileUtils::isAbsolutePath(const std::string& path) const {
    return !path.empty() && fs::path(path).is_absolute();
}

static bool isRegularFile(const std::string& p) {
    // The error_code overload turns a missing or inaccessible path into false instead of an
    // exception.
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

bool FileUtils::inMemory(const std::string& path) const {
    // The slash at the end of writablePath_ makes this a test for whole folder names: with
    // "/mem/", the path "/mem/a.plist" matches but "/memory/a.plist" does not. A path shorter than
    // the prefix compares unequal.
    return inMemory_ && path.compare(0, writablePath_.size(), writablePath_) == 0;
}

bool FileUtils::writeToMemory(const std::string& fullPath, const uint8_t* data, size_t size) const {
    // A path no longer than the prefix is the writable folder itself, and one ending in a slash
    // names a subfolder; neither can hold bytes.
    if (fullPath.size() <= writablePath_.size() || fullPath.back() == '/') {
        log("FileUtils: [%s] cannot write the file: it is a folder", fullPath.c_str());
        return false;
    }
    // Creates the entry or replaces its whole content; nothing is appended to earlier bytes.
    memoryFiles_[fullPath].assign(data, data + size);
    return true;
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return "";
    // Names under the in-memory folder are settled here, so a file on disk with the same path is
    // not picked up.
    if (inMemory(name)) return memoryFiles_.count(name) ? name : "";
    // An absolute path is either there or not; the search folders are not tried for it.
    if (isAbsolutePath(name)) return isRegularFile(name) ? name : "";
    for (const auto& dir : searchPaths_) {
        std::string p = dir + name;
        if (isRegularFile(p)) return p;
    }
    // Relative to the working directory as the last resort (tools run on local files).
    if (isRegularFile(name)) return name;
    return "";
}

bool FileUtils::isFileExist(const std::string& name) const {
    return !fullPathForFilename(name).empty();
}

bool FileUtils::getDataFromFile(const std::string& name, std::vector<uint8_t>& out) const {
    // Cleared before anything can fail, so the caller does not mistake old content for the result.
    out.clear();
    std::string path = fullPathForFilename(name);
    if (path.empty()) return false;
    if (inMemory(path)) {
        // at() finds the entry because fullPathForFilename returns an in-memory path just when the
        // map holds it.
        out = memoryFiles_.at(path);
        return true;
    }
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    uint8_t buf[65536];
    size_t n;
    // A count of zero means either the end of the file or an error, which is why ferror is asked
    // after the loop.
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out.insert(out.end(), buf, buf + n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    // Bytes read before an error are dropped, so failure does not leave half a file in the output.
    if (!ok) out.clear();
    return ok;
}

bool FileUtils::readFileHead(const std::string& path, size_t maxBytes, std::vector<uint8_t>& out,
                             std::string& error) {
    out.clear();
    std::error_code ec;
    // Checked first because opening a folder for reading can succeed on some platforms and fail
    // only at the first read, with a less helpful message.
    if (fs::is_directory(path, ec)) {
        error = "it is a folder, not a file";
        return false;
    }
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = std::strerror(errno);
        return false;
    }
    // Sized for the full request and cut to what arrived further down. A file shorter than
    // maxBytes is a success with fewer bytes.
    out.resize(maxBytes);
    size_t got = 0;
    // fread may deliver less than asked for, so the loop continues until the buffer is full or a
    // read yields nothing.
    while (got < maxBytes) {
        size_t n = std::fread(out.data() + got, 1, maxBytes - got, f);
        if (n == 0) break;
        got += n;
    }
    const bool failed = std::ferror(f);
    // Saved before fclose, which may overwrite errno.
    const int readErrno = errno;
    std::fclose(f);
    out.resize(got);
    if (failed) {
        out.clear();
        error = std::strerror(readErrno);
        return false;
    }
    return true;
}

// An empty result stands for both an empty file and a failed read; the overload with a bool tells
// them apart.
std::vector<uint8_t> FileUtils::getDataFromFile(const std::string& name) const {
    std::vector<uint8_t> out;
    getDataFromFile(name, out);
    return out;
}

std::string FileUtils::getStringFromFile(const std::string& name) const {
    std::vector<uint8_t> data;
    if (!getDataFromFile(name, data)) return "";
    // Built from the byte range, so zero bytes inside the file are kept.
    return std::string(data.begin(), data.end());
}

std::string FileUtils::defaultWritablePath() {
    return withSlash(platform::defaultDataDir());
}

std::string FileUtils::getWritablePath() const {
    // Chosen and created on first request unless a setter has already supplied a path. If the
    // folder cannot be created, the path is still returned and later writes report their own
    // errors.
    if (writablePath_.empty()) {
        writablePath_ = defaultWritablePath();
        std::error_code ec;
        fs::create_directories(writablePath_, ec);
        if (ec)
            log("FileUtils: [%s] cannot create the data folder: %s", writablePath_.c_str(),
                ec.message().c_str());
    }
    return writablePath_;
}

void FileUtils::setWritablePathInMemory(const std::string& path) {
    // No folder is created on disk. The store starts empty each time, even when the same path is
    // set again.
    writablePath_ = withSlash(path);
    inMemory_ = true;
    memoryFiles_.clear();
}

void FileUtils::setWritablePath(const std::string& path) {
    inMemory_ = false;
    // Leaving in-memory mode discards the files held there; they are not written to the new
    // folder.
    memoryFiles_.clear();
    writablePath_ = withSlash(path);
    std::error_code ec;
    fs::create_directories(writablePath_, ec);
}

// --- property lists -----------------------------------------------------------------------------

static bool parseNode(const pugi::xml_node& node, Value& out, std::string& error, int depth) {
    // Bounds the recursion, so a deeply nested document ends in an error instead of exhausting the
    // stack. The root is at depth 0, and depth 64 is still accepted.
    if (depth > 64) {
        error = "nesting too deep";
        return false;
    }
    std::string tag = node.name();
    if (tag == "dict") {
        ValueMap map;
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            // Text and comments between elements are not entries.
            if (child.type() != pugi::node_element) continue;
            if (std::string(child.name()) != "key") {
                error = std::string("expected <key> in <dict>, found <") + child.name() + ">";
                return false;
            }
            std::string key = child.text().get();
            pugi::xml_node valueNode = child.next_sibling();
            // The value is the next element after the key, whatever text or comments stand between
            // them.
            while (valueNode && valueNode.type() != pugi::node_element)
                valueNode = valueNode.next_sibling();
            if (!valueNode) {
                error = "key '" + key + "' has no value";
                return false;
            }
            Value v;
            if (!parseNode(valueNode, v, error, depth + 1)) return false;
            // For a repeated key the later value replaces the earlier one.
            map[key] = std::move(v);
            // Moves on to the value, so the loop's own step continues with the next key. Without
            // this the value would be taken for a key and rejected.
            child = valueNode;
        }
        out = Value(std::move(map));
    } else if (tag == "array") {
        ValueVector vec;
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element) continue;
            Value v;
            if (!parseNode(child, v, error, depth + 1)) return false;
            vec.push_back(std::move(v));
        }
        out = Value(std::move(vec));
    } else if (tag == "integer") {
        const char* s = node.text().get();
        char* end = nullptr;
        long long v = std::strtoll(s, &end, 10);
        // Text with no leading number gives 0. Otherwise the leading digits count, so "12px" gives
        // 12, and numbers out of range stop at the limits of long long.
        if (end == s)
            out = Value(0);
        else
            out = Value(int64_t(v));
    } else if (tag == "real") {
        out = Value(std::strtod(node.text().get(), nullptr));
    } else if (tag == "string" || tag == "date" || tag == "data") {
        // Dates and data stay as their text, undecoded; writeNode later writes them as plain
        // strings.
        out = Value(std::string(node.text().get()));
    } else if (tag == "true") {
        out = Value(true);
    } else if (tag == "false") {
        out = Value(false);
    } else {
        error = "unknown element <" + tag + ">";
        return false;
    }
    return true;
}

static bool parsePlistRoot(const std::string& text, Value& root, std::string& error) {
    pugi::xml_document doc;
    pugi::xml_parse_result result = doc.load_buffer(text.data(), text.size());
    if (!result) {
        error = std::string("not XML: ") + result.description() + " at byte " + std::to_string(result.offset);
        return false;
    }
    pugi::xml_node top = doc.child("plist");
    // Without a <plist> wrapper the document itself is searched, so a bare <dict> at the top is
    // accepted too.
    if (!top) top = doc;
    pugi::xml_node first;
    // Takes the first element as the root value; any siblings after it are ignored.
    for (pugi::xml_node c = top.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) {
            first = c;
            break;
        }
    if (!first) {
        error = "no value in the property list";
        return false;
    }
    return parseNode(first, root, error, 0);
}

ValueMap FileUtils::parseValueMap(const std::string& text, bool* ok, std::string* error) {
    Value root;
    std::string err;
    bool good = parsePlistRoot(text, root, err);
    // A well-formed list whose root is, say, an array is an error here, since callers expect a
    // dictionary.
    if (good && root.getType() != Value::Type::MAP) {
        good = false;
        err = "the top value is not a dictionary";
    }
    // Both outputs are optional. The error is overwritten on success as well, with an empty
    // string.
    if (ok) *ok = good;
    if (error) *error = err;
    return good ? root.asValueMap() : ValueMap{};
}

ValueMap FileUtils::getValueMapFromFile(const std::string& name) const {
    // Resolved separately so that the log can tell a missing file from one that does not parse.
    std::string path = fullPathForFilename(name);
    if (path.empty()) {
        log("FileUtils: [%s] cannot read the property list: no such file", name.c_str());
        return {};
    }
    std::string text = getStringFromFile(path);
    bool ok = false;
    std::string error;
    ValueMap map = parseValueMap(text, &ok, &error);
    if (!ok) log("FileUtils: [%s] cannot parse the property list: %s", path.c_str(), error.c_str());
    return map;
}

ValueVector FileUtils::getValueVectorFromFile(const std::string& name) const {
    std::string path = fullPathForFilename(name);
    if (path.empty()) {
        log("FileUtils: [%s] cannot read the property list: no such file", name.c_str());
        return {};
    }
    Value root;
    std::string error;
    // When parsing succeeds but the root has another type, error is still empty; the log uses that
    // to pick its message.
    if (!parsePlistRoot(getStringFromFile(path), root, error) || root.getType() != Value::Type::VECTOR) {
        log("FileUtils: [%s] cannot parse the property list array: %s", path.c_str(),
            error.empty() ? "the top value is not an array" : error.c_str());
        return {};
    }
    return root.asValueVector();
}

// Appends one element for the value under parent and recurses into containers, using the element
// names that parseNode accepts.
static void writeNode(pugi::xml_node parent, const Value& v) {
    switch (v.getType()) {
    case Value::Type::MAP: {
        pugi::xml_node dict = parent.append_child("dict");
        for (const auto& [k, child] : v.asValueMap()) {
            // The key and its value are siblings, in this order, because parseNode pairs them by
            // position.
            dict.append_child("key").text().set(k.c_str());
            writeNode(dict, child);
        }
        break;
    }
    case Value::Type::VECTOR: {
        pugi::xml_node arr = parent.append_child("array");
        for (const auto& child : v.asValueVector())
            writeNode(arr, child);
        break;
    }
    case Value::Type::INTEGER:
        parent.append_child("integer").text().set(v.asString().c_str());
        break;
    case Value::Type::REAL:
        parent.append_child("real").text().set(v.asString().c_str());
        break;
    case Value::Type::BOOLEAN:
        // The element name carries the value; there is no text inside.
        parent.append_child(v.asBool() ? "true" : "false");
        break;
    case Value::Type::STRING:
        parent.append_child("string").text().set(v.asString().c_str());
        break;
    // Written as an empty string element, so a NONE value reads back as a STRING.
    case Value::Type::NONE:
        parent.append_child("string");
        break;
    }
}

namespace {
struct StringWriter : pugi::xml_writer {
    std::string out;
    // Appends because pugixml may deliver its output in several pieces.
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};
} // namespace

std::string FileUtils::serializeValueMap(const ValueMap& map) {
    pugi::xml_document doc;
    // The XML declaration has to come before the root element in the output, so it is appended
    // first.
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    pugi::xml_node plist = doc.append_child("plist");
    plist.append_attribute("version") = "1.0";
    writeNode(plist, Value(map));
    StringWriter w;
    doc.save(w, "  ", pugi::format_default, pugi::encoding_utf8);
    return w.out;
}

bool FileUtils::writeValueMapToFile(const ValueMap& map, const std::string& fullPath) const {
    return writeStringToFile(serializeValueMap(map), fullPath);
}

bool FileUtils::writeStringToFile(const std::string& data, const std::string& fullPath) const {
    if (inMemory(fullPath))
        return writeToMemory(fullPath, reinterpret_cast<const uint8_t*>(data.data()), data.size());
    std::string error;
    // Memory paths have returned by now. changed() runs only after a successful write, so a failed
    // one is logged but not announced.
    if (!platform::writeFileAtomically(fullPath, data.data(), data.size(), error)) {
        log("FileUtils: [%s] cannot write the file: %s", fullPath.c_str(), error.c_str());
        return false;
    }
    changed(fullPath);
    return true;
}

bool FileUtils::writeDataToFile(const std::vector<uint8_t>& data, const std::string& fullPath) const {
    if (inMemory(fullPath)) return writeToMemory(fullPath, data.data(), data.size());
    std::string error;
    if (!platform::writeFileAtomically(fullPath, data.data(), data.size(), error)) {
        log("FileUtils: [%s] cannot write the file: %s", fullPath.c_str(), error.c_str());
        return false;
    }
    changed(fullPath);
    return true;
}

bool FileUtils::removeFile(const std::string& fullPath) const {
    if (inMemory(fullPath)) return memoryFiles_.erase(fullPath) > 0;
    std::error_code ec;
    // remove gives false both for an error and for a path that was not there; neither counts as a
    // change.
    const bool removed = fs::remove(fullPath, ec);
    if (removed) changed(fullPath);
    return removed;
}

bool FileUtils::renameFile(const std::string& from, const std::string& to) const {
    // A rename involving memory needs both names there; moving a file between memory and disk is
    // refused.
    if (inMemory(from) || inMemory(to)) {
        auto it = memoryFiles_.find(from);
        if (!inMemory(from) || !inMemory(to) || it == memoryFiles_.end() || to.back() == '/') return false;
        // The bytes are taken out and the old entry erased before the new one is made, so renaming
        // a file to its own name keeps its content. An existing target is replaced.
        std::vector<uint8_t> bytes = std::move(it->second);
        memoryFiles_.erase(it);
        memoryFiles_[to] = std::move(bytes);
        return true;
    }
    std::error_code ec;
    fs::rename(from, to, ec);
    if (!ec) changed(to);
    return !ec;
}

bool FileUtils::createDirectory(const std::string& path) const {
    // The in-memory store has no subfolders, so only the writable folder itself counts as
    // existing. The added slash lets "/mem" match "/mem/".
    if (inMemory(withSlash(path))) return withSlash(path) == writablePath_;
    std::error_code ec;
    fs::create_directories(path, ec);
    // create_directories also returns false when the folder already exists, so success is judged
    // by the error code and by what is at the path now.
    return !ec && fs::is_directory(path, ec);
}

bool FileUtils::isDirectory(const std::string& path) const {
    if (inMemory(withSlash(path))) return withSlash(path) == writablePath_;
    std::error_code ec;
    return fs::is_directory(path, ec);
}

long long FileUtils::getFileSize(const std::string& fullPath) const {
    if (inMemory(fullPath)) {
        auto it = memoryFiles_.find(fullPath);
        // -1 means no such file, which keeps it apart from an empty file of size 0.
        return it == memoryFiles_.end() ? -1 : static_cast<long long>(it->second.size());
    }
    std::error_code ec;
    auto n = fs::file_size(fullPath, ec);
    return ec ? -1 : static_cast<long long>(n);
}

} // namespace engine
