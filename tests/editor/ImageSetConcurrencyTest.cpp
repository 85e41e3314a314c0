#include "TestPictures.h"

#include "editor/ImageSet.h"
#include "support/DamagedPictures.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace grelvane::test;

// Processors may be made, given their pictures and destroyed on more than one
// thread of a host: sets loading (each on helper threads of its own) and letting
// go at once must neither race on the shared pictures, nor free pixels another
// set still holds, nor decode again a picture that another set holds.
TEST(ImageSetConcurrency, SetsLoadAndReleaseOnSeveralThreadsAtOnce)
{
    const auto folder = makeTemporaryFolder("grelvane-images-");
    writePictureSet(folder);
    // One file that cannot be decoded: remembered and forgotten as sets come and go.
    ASSERT_TRUE(damagePicture(folder.getChildFile("Filmstrips/Knob_10_q1.png"), PictureDamage::badChecksum));

    // One set keeps its base picture throughout: it must survive every
    // release, while the other pictures are decoded and freed again and again.
    ImageSet kept;
    kept.loadFromFolder(folder);
    const auto base = kept.baseImage;
    kept = ImageSet();
    kept.baseImage = base;
    kept.loaded = true;

    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                for (int i = 0; i < 20; ++i)
                {
                    ImageSet set;
                    set.loadFromFolder(folder);
                    if (set.knobStrips[static_cast<std::size_t>(t)][1].getPixelAt(0, 0) !=
                            frameColour(picture::knob(static_cast<std::size_t>(t)), 32) ||
                        !set.knobStrips[12][0].isNull() ||
                        set.baseImage.getPixelData() != base.getPixelData())
                        ++wrong;
                }
            });
    }
    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(kept.baseImage.getPixelAt(0, 0), frameColour(picture::base, 0));
    folder.deleteRecursively();
}
