#include <gtest/gtest.h>

#include "cue_sync.h"

namespace {

TEST(SyncMap, RefusesEmptyTracks) {
    const std::vector<cue_sync::Span> cues = {{0, 1000}};
    EXPECT_THROW(cue_sync::sync_map({}, cues, {}), std::invalid_argument);
    EXPECT_THROW(cue_sync::sync_map(cues, {}, {}), std::invalid_argument);
}

}  // namespace
