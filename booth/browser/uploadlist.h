#pragma once

// The upload list: the chosen pictures' copies in the order of adding, the
// scroll bar over its 4 rows of 2 entries, and the counter line. No widgets.

#include <QList>
#include <QString>

namespace kf::browser {

struct UploadEntry {
    QString copyPath; // the copy in the upload folder
    QString name; // the source picture's file name with extension
};

class UploadList {
public:
    static constexpr int kVisible = 8; // 4 rows of 2

    // The bar's maximum for count entries: one unit is one row of two.
    static int scrollMaximum(int count);

    int count() const { return int(entries_.size()); }
    const QList<UploadEntry>& entries() const { return entries_; }
    const UploadEntry& at(int i) const { return entries_.at(i); }
    // True when an entry has the copy key (F@B).
    bool containsKey(const QString& key) const;

    int maximum() const { return scrollMaximum(count()); }
    bool barVisible() const { return maximum() != 0; }
    int value() const { return value_; }

    // Appends; the list jumps to its last page.
    void append(const UploadEntry& entry);
    // Removes entry n; the page stays, limited to the new maximum.
    void removeAt(int n);
    void clear();
    // The bar moved (limited to 0..maximum).
    void setValue(int value);

    // Entries shown at the bar's value: first and last index (last < first
    // when none). On the last page an odd count leaves the last row half
    // full; 9 entries show 2..8.
    struct Page {
        int first = 0;
        int last = -1;
    };
    Page page() const;

    // The picked entry (-1 for none).
    int pick() const { return pick_; }
    void setPick(int entry) { pick_ = (entry >= 0 && entry < count()) ? entry : -1; }

    // "已经选择N个文件,文件大小为B".
    static QString counterText(int count, qint64 bytes);

private:
    QList<UploadEntry> entries_;
    int value_ = 0;
    int pick_ = -1;
};

} // namespace kf::browser
