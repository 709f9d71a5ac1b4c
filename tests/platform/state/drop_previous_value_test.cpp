/*
 * Checks what a listener sees while a stream provider rebuilds and its new stream has yet to
 * deliver. Setting the key reruns the stream's builder, and the listener collects each AsyncValue,
 * so the first and last states after a change can be compared. Events must be drained after each
 * change before the list is read.
 */
#include "state/providers.h"
#include "support/event_loop.h"

#include <gtest/gtest.h>

#include <vector>

using namespace state;
using testing_support::drainEvents;

namespace {

class Key : public Notifier<int> {
public:
    int build() override { return 0; }
    void set(int v) { setState(v); }
};
const auto keyProvider = notifierProvider<Key>("keyProvider", keepAlive);

// Emits its key; forgets the old value whenever the key is odd.
const auto keyedStreamProvider = streamProvider<int>("keyedStreamProvider", [](Ref& ref) {
    const int key = ref.watch(keyProvider);
    // Key 2 skips this call, so the loading state still carries 0; key 3 makes it, so the loading
    // state has no value although 2 came before.
    if (key % 2) ref.dropPreviousValue();
    async::StreamController<int> c;
    c.add(key);
    return c.stream();
});

}  // namespace

TEST(DropPreviousValueTest, AReloadStartsWithoutTheOldValueOnlyWhenAsked) {
    ProviderContainer container;
    std::vector<AsyncValue<int>> seen;
    auto sub = container.listen(keyedStreamProvider, [&](const AsyncValue<int>& v) { seen.push_back(v); }, true);
    drainEvents();
    ASSERT_EQ(container.read(keyedStreamProvider).valueOrNull(), 0);

    seen.clear();
    container.read(keyProvider.notifier()).set(2);
    drainEvents();
    ASSERT_GE(seen.size(), 2u);
    EXPECT_TRUE(seen.front().isLoading());
    EXPECT_EQ(seen.front().valueOrNull(), 0) << "an ordinary reload keeps the previous value";
    EXPECT_EQ(seen.back().valueOrNull(), 2);

    seen.clear();
    container.read(keyProvider.notifier()).set(3);
    drainEvents();
    ASSERT_GE(seen.size(), 2u);
    EXPECT_TRUE(seen.front().isLoading());
    EXPECT_FALSE(seen.front().hasValue()) << "dropped";
    EXPECT_EQ(seen.back().valueOrNull(), 3);
}
