/*
 * Keeps the upload entries in adding order and derives the bar's range and the shown page from
 * count and value; appends, removals and bar moves each clear the pick.
 */
#include "uploadlist.h"

#include "picturefiles.h"

#include <algorithm>

namespace kf::browser {

int UploadList::scrollMaximum(int count)
{
    const int extra = count - kVisible;
    if (extra <= 0)
        return 0;
    // One unit is one row of two, rounded up: 9 or 10 entries give 1, 11 gives 2.
    return (extra + 1) / 2;
}

bool UploadList::containsKey(const QString& key) const
{
    return std::any_of(
        entries_.begin(), entries_.end(), [&](const UploadEntry& e) { return keyOfCopy(e.copyPath) == key; });
}

void UploadList::append(const UploadEntry& entry)
{
    entries_.append(entry);
    value_ = maximum();
    pick_ = -1;
}

void UploadList::removeAt(int n)
{
    if (n < 0 || n >= count())
        return;
    entries_.removeAt(n);
    value_ = std::clamp(value_, 0, maximum());
    pick_ = -1;
}

void UploadList::clear()
{
    entries_.clear();
    value_ = 0;
    pick_ = -1;
}

void UploadList::setValue(int value)
{
    value_ = std::clamp(value, 0, maximum());
    pick_ = -1;
}

UploadList::Page UploadList::page() const
{
    const int n = count();
    if (n == 0)
        return {};
    if (n <= kVisible)
        return {0, n - 1};
    const int first = 2 * value_;
    int last = first + kVisible - 1;
    // An odd count at the bar's maximum shows one entry less: 9 entries at value 1 give first 2
    // and last 2 + 8 − 2 = 8.
    if (value_ == maximum() && n % 2 == 1)
        last = first + kVisible - 2;
    return {first, std::min(last, n - 1)};
}

QString UploadList::counterText(int count, qint64 bytes)
{
    return QStringLiteral("已经选择%1个文件,文件大小为%2").arg(count).arg(bytes);
}

} // namespace kf::browser
