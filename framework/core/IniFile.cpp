#include "IniFile.h"

#include "ZovFdIo.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace inifile {

const int INI_BUF_SIZE = 2048;

namespace {

const char delim[] = "\n";
const char generalSection[] = "General";

bool keyMatches(const std::string &a, const std::string &b)
{
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

// A fresh file next to the target, created with the mode the file will have
// (the old file's, or 0666 less the umask like a plain create): a file kept
// private is never readable by others while it is written.
int createTemporary(const std::string &target, mode_t mode, std::string *tmpName)
{
    static unsigned counter = 0;
    const std::string tag = target + ".tmp" + ZovTemporaryTag() + '.';
    for (int attempt = 0; attempt < 100; ++attempt) {
        *tmpName = tag + std::to_string(counter++);
        const int fd = ::open(tmpName->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

} // namespace

IniFile::IniFile()
{
    m_flags.push_back("#");
    m_flags.push_back(";");
}

IniFile::~IniFile()
{
    release();
}

std::string IniFile::sectionName(const std::string &section)
{
    return section.empty() ? std::string(generalSection) : section;
}

// Reads one line with its terminator; gives the count of bytes read, NUL
// bytes included, and 0 at the end of the file or on a failure (errno).
int IniFile::getline(std::string *str, FILE *fp)
{
    str->clear();
    char *buf = nullptr;
    size_t capacity = 0;
    const ssize_t n = ::getline(&buf, &capacity, fp);
    if (n > 0)
        str->assign(buf, size_t(n));
    free(buf);
    return n > 0 ? int(n) : 0;
}

bool IniFile::isComment(const std::string &str)
{
    for (const std::string &flag : m_flags) {
        if (str.compare(0, flag.size(), flag) == 0)
            return true;
    }
    return false;
}

bool IniFile::parse(const std::string &content, std::string *key, std::string *value, char c)
{
    if (content.empty())
        return false;
    const std::string::size_type pos = content.find(c);
    if (pos == std::string::npos)
        return false;
    *key = content.substr(0, pos);
    *value = content.substr(pos + 1);
    trim(*key);
    trim(*value);
    return true;
}

void IniFile::trimleft(std::string &str, char c)
{
    std::string::size_type n = 0;
    while (n < str.size() && str[n] == c)
        ++n;
    str.erase(0, n);
}

void IniFile::trimright(std::string &str, char c)
{
    std::string::size_type n = str.size();
    while (n > 0 && str[n - 1] == c)
        --n;
    str.erase(n);
}

void IniFile::trim(std::string &str)
{
    std::string::size_type start = 0;
    while (start < str.size() && isspace(static_cast<unsigned char>(str[start])))
        ++start;
    std::string::size_type end = str.size();
    while (end > start && isspace(static_cast<unsigned char>(str[end - 1])))
        --end;
    str = str.substr(start, end - start);
}

// A read that failed for want of descriptors or memory says nothing of the
// file, which is most likely whole: the model, empty or cut short, must not
// be written over it or anywhere else. Other failures (no such file, an I/O
// error) leave a model that a later save writes, replacing what cannot be
// read.
void IniFile::noteUnread(const std::string &fname)
{
    const int err = errno;
    if (err != EMFILE && err != ENFILE && err != ENOMEM)
        return;
    m_unread = fname;
    fprintf(stderr, "%s: can not read (%s)\n", fname.c_str(), strerror(err));
}

int IniFile::load(const std::string &fname)
{
    release();
    m_fname = fname;

    FILE *fp = fopen(fname.c_str(), "r");
    if (!fp) {
        noteUnread(fname);
        return -1;
    }

    IniSection *current = new IniSection;
    current->name = generalSection;
    m_sections[current->name] = current;

    std::string comment;
    std::string line;
    int lineNumber = 0;
    while (getline(&line, fp) > 0) {
        ++lineNumber;
        // Zero bytes are what a power cut leaves in a flash file: the line
        // is lost, the rest of the file is not.
        if (line.find('\0') != std::string::npos) {
            fprintf(stderr, "%s:%d: skipped a damaged line (zero bytes)\n", fname.c_str(), lineNumber);
            continue;
        }
        // Windows editors start a UTF-8 file with a byte-order mark; it is
        // not part of the first key or header.
        if (lineNumber == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0)
            line.erase(0, 3);
        trimright(line, '\n');
        trimright(line, '\r');
        trim(line);

        if (!isComment(line)) {
            // The first comment character starts a comment to the line end.
            std::string::size_type first = std::string::npos;
            for (const std::string &flag : m_flags) {
                if (flag.empty())
                    continue;
                first = std::min(first, line.find(flag));
            }
            if (first != std::string::npos) {
                comment += line.substr(first);
                line.erase(first);
            }
            trim(line);
        }

        if (line.empty())
            continue;

        if (line[0] == '[') {
            const std::string::size_type close = line.find(']');
            if (close == std::string::npos) {
                // Skip the broken header and the entries under it, keep
                // reading: what follows must survive the next save.
                fprintf(stderr, "没有找到匹配的]\n");
                fprintf(stderr, "skipped line:[%s]\n", line.c_str());
                current = nullptr;
                continue;
            }
            if (close == 1) {
                fprintf(stderr, "段为空\n");
                current = nullptr;
                continue;
            }
            const std::string name = line.substr(1, close - 1);
            auto it = m_sections.find(name);
            if (it != m_sections.end()) {
                current = it->second;
            } else {
                current = new IniSection;
                current->name = name;
                current->comment = comment;
                m_sections[name] = current;
                comment.clear();
            }
            continue;
        }

        if (isComment(line)) {
            if (comment.empty())
                comment = line;
            else
                comment += delim + line;
            continue;
        }

        std::string key;
        std::string value;
        if (parse(line, &key, &value)) {
            if (current) {
                IniItem item;
                item.key = key;
                item.value = value;
                item.comment = comment;
                current->items.push_back(item);
            } else {
                fprintf(stderr, "skipped entry outside a section[%s]\n", line.c_str());
            }
        } else {
            fprintf(stderr, "解析参数失败[%s]\n", line.c_str());
        }
        comment.clear();
    }

    // A line that could not be had (no memory for it) ends the loop before
    // the end of the file, without the stream's error flag.
    if (ferror(fp) || !feof(fp)) {
        noteUnread(fname);
        fclose(fp);
        return -1;
    }
    fclose(fp);
    return 0;
}

int IniFile::save(bool sync)
{
    return saveas(m_fname, sync, true);
}

std::string IniFile::buildText(bool withSectionHeaders) const
{
    std::string data;
    for (const auto &entry : m_sections) {
        const IniSection *sect = entry.second;
        if (!sect->comment.empty())
            data += sect->comment + delim;
        if (withSectionHeaders && !sect->name.empty())
            data += "[" + sect->name + "]" + delim;
        for (const IniItem &item : sect->items) {
            if (!item.comment.empty())
                data += item.comment + delim;
            data += item.key + "=" + item.value + delim;
        }
    }
    return data;
}

// The new text goes to a temporary file in the same folder, is synced, and
// only then replaces the old file: a power cut leaves the old or the new.
int IniFile::saveas(const std::string &fname, bool /*sync*/, bool withSectionHeaders)
{
    if (fname.empty())
        return -1;
    if (!m_unread.empty()) {
        printf("save ini config, not written:%s (%s could not be read)\n", fname.c_str(), m_unread.c_str());
        fflush(stdout);
        return -1;
    }

    const std::string data = buildText(withSectionHeaders);
    // Copies a power cut left behind would fill the data partition save by save.
    ZovRemoveStaleTemporaries(fname.c_str());

    std::string tmpName;
    struct stat old;
    const bool hadFile = ::stat(fname.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    const int fd = createTemporary(fname, hadFile ? old.st_mode & 0777 : 0666, &tmpName);
    if (fd < 0) {
        printf("save ini config, can not open file:%s\n", fname.c_str());
        fflush(stdout);
        return -1;
    }
    if (hadFile)
        fchmod(fd, old.st_mode & 07777);

    const char *failed = nullptr;
    int err = 0;
    if (!ZovWriteFull(fd, data.data(), data.size()))
        failed = "write";
    else if (fdatasync(fd) != 0)
        failed = "sync";
    if (failed)
        err = errno;
    if (::close(fd) != 0 && !failed) {
        failed = "close";
        err = errno;
    }
    if (!failed && ::rename(tmpName.c_str(), fname.c_str()) != 0) {
        failed = "rename";
        err = errno;
    }
    if (failed) {
        ::unlink(tmpName.c_str());
        printf("save ini config, can not %s file:%s (%s)\n", failed, fname.c_str(), strerror(err));
        fflush(stdout);
        return -1;
    }

    // Make the rename itself durable.
    const int dirFd = ::open(ZovFolderOf(fname).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd);
        ::close(dirFd);
    }
    return 0;
}

IniSection *IniFile::getSection(const std::string &section)
{
    auto it = m_sections.find(sectionName(section));
    return it == m_sections.end() ? nullptr : it->second;
}

bool IniFile::hasSection(const std::string &section)
{
    return getSection(section) != nullptr;
}

bool IniFile::hasKey(const std::string &section, const std::string &key)
{
    IniSection *sect = getSection(section);
    if (!sect)
        return false;
    for (const IniItem &item : sect->items) {
        if (keyMatches(item.key, key))
            return true;
    }
    return false;
}

int IniFile::getValue(const std::string &section, const std::string &key,
                      std::string *value, std::string *comment)
{
    IniSection *sect = getSection(section);
    if (!sect)
        return -1;
    for (const IniItem &item : sect->items) {
        if (keyMatches(item.key, key)) {
            *value = item.value;
            *comment = item.comment;
            return 0;
        }
    }
    return -1;
}

int IniFile::getValue(const std::string &section, const std::string &key, std::string *value)
{
    std::string comment;
    return getValue(section, key, value, &comment);
}

std::string IniFile::getStringValue(const std::string &section, const std::string &key, int *ret)
{
    std::string value;
    *ret = getValue(section, key, &value);
    return value;
}

int IniFile::getIntValue(const std::string &section, const std::string &key, int *ret)
{
    std::string value;
    *ret = getValue(section, key, &value);
    return int(strtol(value.c_str(), nullptr, 10));
}

double IniFile::getDoubleValue(const std::string &section, const std::string &key, int *ret)
{
    std::string value;
    *ret = getValue(section, key, &value);
    return strtod(value.c_str(), nullptr);
}

int IniFile::getValues(const std::string &section, const std::string &key,
                       std::vector<std::string> *values, std::vector<std::string> *comments)
{
    values->clear();
    comments->clear();
    IniSection *sect = getSection(section);
    if (!sect)
        return -1;
    for (const IniItem &item : sect->items) {
        if (keyMatches(item.key, key)) {
            values->push_back(item.value);
            comments->push_back(item.comment);
        }
    }
    return values->empty() ? -1 : 0;
}

int IniFile::getValues(const std::string &section, const std::string &key,
                       std::vector<std::string> *values)
{
    std::vector<std::string> comments;
    return getValues(section, key, values, &comments);
}

int IniFile::getSectionComment(const std::string &section, std::string *comment)
{
    comment->clear();
    IniSection *sect = getSection(section);
    if (!sect)
        return -1;
    *comment = sect->comment;
    return 0;
}

int IniFile::setSectionComment(const std::string &section, const std::string &comment)
{
    IniSection *sect = getSection(section);
    if (!sect)
        return -1;
    sect->comment = comment;
    return 0;
}

int IniFile::setValue(const std::string &section, const std::string &key,
                      const std::string &value, const std::string &comment)
{
    std::string text = comment;
    if (!text.empty())
        text = (m_flags.empty() ? std::string("#") : m_flags.front()) + text;

    IniSection *sect = getSection(section);
    if (!sect) {
        sect = new IniSection;
        sect->name = sectionName(section);
        m_sections[sect->name] = sect;
    }
    for (IniItem &item : sect->items) {
        if (keyMatches(item.key, key)) {
            item.value = value;
            item.comment = text;
            return 0;
        }
    }
    IniItem item;
    item.key = key;
    item.value = value;
    item.comment = text;
    sect->items.push_back(item);
    return 0;
}

void IniFile::deleteKey(const std::string &section, const std::string &key)
{
    IniSection *sect = getSection(section);
    if (!sect)
        return;
    for (auto it = sect->items.begin(); it != sect->items.end(); ++it) {
        if (keyMatches(it->key, key)) {
            sect->items.erase(it);
            return;
        }
    }
}

void IniFile::deleteSection(const std::string &section)
{
    auto it = m_sections.find(sectionName(section));
    if (it == m_sections.end())
        return;
    delete it->second;
    m_sections.erase(it);
}

void IniFile::getCommentFlags(std::vector<std::string> *flags)
{
    *flags = m_flags;
}

void IniFile::setCommentFlags(const std::vector<std::string> &flags)
{
    m_flags = flags;
}

// Emptied on purpose, the model may be written again.
void IniFile::clearDatas()
{
    for (auto &entry : m_sections)
        delete entry.second;
    m_sections.clear();
    m_unread.clear();
}

void IniFile::release()
{
    m_fname.clear();
    clearDatas();
}

void IniFile::print()
{
    printf("filename:[%s]\n", m_fname.c_str());
    printf("flags_:[");
    for (const std::string &flag : m_flags)
        printf(" %s ", flag.c_str());
    printf("]\n");
    for (const auto &entry : m_sections) {
        const IniSection *sect = entry.second;
        printf("section:[%s]\n", sect->name.c_str());
        printf("comment:[%s]\n", sect->comment.c_str());
        for (const IniItem &item : sect->items) {
            printf("    comment:%s\n", item.comment.c_str());
            printf("    parm   :%s=%s\n", item.key.c_str(), item.value.c_str());
        }
    }
    fflush(stdout);
}

} // namespace inifile
