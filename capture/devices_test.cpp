// The order of the device list: a strict weak ordering however real cameras
// with and without a device node and the test camera mix.
#include "devices.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace capture {
namespace {

TEST(DeviceOrder, IsAStrictWeakOrderingOverMixedDevices)
{
    const std::vector<DeviceSortKey> keys {{false, "/dev/video2"}, {false, ""}, {false, "/dev/video1"},
        {true, ""}, {false, "/dev/video10"}, {false, ""}, {true, "/dev/video0"}, {false, "/dev/media"},
        {false, "/dev/video2"}};
    const auto less = deviceListLess;
    const auto equiv
        = [&](const DeviceSortKey& a, const DeviceSortKey& b) { return !less(a, b) && !less(b, a); };
    for (const auto& a : keys) {
        EXPECT_FALSE(less(a, a)) << a.path;
        for (const auto& b : keys) {
            EXPECT_FALSE(less(a, b) && less(b, a)) << a.path << " / " << b.path;
            for (const auto& c : keys) {
                if (less(a, b) && less(b, c)) {
                    EXPECT_TRUE(less(a, c)) << a.path << " < " << b.path << " < " << c.path;
                }
                if (equiv(a, b) && equiv(b, c)) {
                    EXPECT_TRUE(equiv(a, c)) << a.path << " ~ " << b.path << " ~ " << c.path;
                }
            }
        }
    }
}

TEST(DeviceOrder, NodesFirstByNumberThenPathlessThenTheTestCamera)
{
    std::vector<DeviceSortKey> keys {
        {true, ""}, {false, ""}, {false, "/dev/video10"}, {false, "/dev/video2"}};
    keys.push_back({false, ""});
    keys[4].path = ""; // a second path-less camera, listed after the first
    std::vector<int> order {0, 1, 2, 3, 4};
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return deviceListLess(keys[static_cast<std::size_t>(a)], keys[static_cast<std::size_t>(b)]);
    });
    EXPECT_EQ(order, (std::vector<int> {3, 2, 1, 4, 0}));
}

} // namespace
} // namespace capture
