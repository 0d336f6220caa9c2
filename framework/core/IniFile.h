#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

// Byte-level model of one INI file: sections in byte order of their names,
// each with its items in file order and the comments that stood before them.
// Names, keys, values and comments are byte strings taken and written as
// they are. Statuses are 0 / -1; tests answer 1 / 0.
namespace inifile {

extern const int INI_BUF_SIZE;   // step by which the line buffer grows

struct IniItem {
    std::string key;
    std::string value;
    std::string comment;   // comment lines before the entry, flags included, joined by "\n"
};

struct IniSection {
    typedef std::vector<IniItem>::iterator iterator;

    iterator begin() { return items.begin(); }
    iterator end() { return items.end(); }

    std::string name;
    std::string comment;
    std::vector<IniItem> items;
};

class IniFile
{
public:
    IniFile();
    virtual ~IniFile();

    int load(const std::string &fname);
    int save(bool sync = true);
    int saveas(const std::string &fname, bool sync = true, bool withSectionHeaders = true);
    const std::string &getFileName() const { return m_fname; }

    IniSection *getSection(const std::string &section = "");
    bool hasSection(const std::string &section);
    bool hasKey(const std::string &section, const std::string &key);

    int getValue(const std::string &section, const std::string &key,
                 std::string *value, std::string *comment);
    int getValue(const std::string &section, const std::string &key, std::string *value);
    std::string getStringValue(const std::string &section, const std::string &key, int *ret);
    int getIntValue(const std::string &section, const std::string &key, int *ret);
    double getDoubleValue(const std::string &section, const std::string &key, int *ret);
    int getValues(const std::string &section, const std::string &key,
                  std::vector<std::string> *values, std::vector<std::string> *comments);
    int getValues(const std::string &section, const std::string &key,
                  std::vector<std::string> *values);

    int getSectionComment(const std::string &section, std::string *comment);
    int setSectionComment(const std::string &section, const std::string &comment);

    int setValue(const std::string &section, const std::string &key,
                 const std::string &value, const std::string &comment = "");
    void deleteKey(const std::string &section, const std::string &key);
    void deleteSection(const std::string &section);

    void getCommentFlags(std::vector<std::string> *flags);
    void setCommentFlags(const std::vector<std::string> &flags);

    void clearDatas();
    void release();
    void print();

    int getline(std::string *str, FILE *fp);
    bool isComment(const std::string &str);
    bool parse(const std::string &content, std::string *key, std::string *value, char c = '=');

    static void trimleft(std::string &str, char c = ' ');
    static void trimright(std::string &str, char c = ' ');
    static void trim(std::string &str);

protected:
    void setFileName(const std::string &fname) { m_fname = fname; }

private:
    static std::string sectionName(const std::string &section);
    std::string buildText(bool withSectionHeaders) const;
    void noteUnread(const std::string &fname);

    std::map<std::string, IniSection *> m_sections;
    std::string m_fname;
    std::string m_unread;   // a file that could not be read for want of resources
    std::vector<std::string> m_flags;

    IniFile(const IniFile &) = delete;
    IniFile &operator=(const IniFile &) = delete;
};

} // namespace inifile
