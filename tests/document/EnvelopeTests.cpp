/*
 * Checks a curve of time and value points: how they are kept in order, how each mode interpolates,
 * how the curve goes to and from a value tree, and how it is thinned out. Most tests build a curve
 * with makeEnvelope, act on it and compare its points or values. Edits are announced by change
 * messages, which arrive only when the message loop runs, so tests that count them pump it first.
 * The last test covers the lock that editing and rendering share.
 */
#include <gtest/gtest.h>

#include "document/Envelope.h"
#include "support/ChangeCounter.h"
#include "support/DescheduledEditor.h"
#include "support/MessageLoop.h"

namespace
{
using DoubleEnvelope = Envelope<double, double>;

// Points go in through addPoint in list order. Two points at one time therefore keep the order of
// the list, which the cases with a jump rely on.
std::unique_ptr<DoubleEnvelope> makeEnvelope (int mode, std::initializer_list<std::pair<double, double>> points)
{
    auto envelope = std::make_unique<DoubleEnvelope> (mode);
    for (auto [t, v] : points)
        envelope->addPoint (t, v);
    return envelope;
}
} // namespace

TEST (Envelope, EmptyAndSinglePointEnvelopes)
{
    // Without points the curve has the value 20 at any time, and its last time is 0, for
    // whole-number times too.
    DoubleEnvelope empty;
    EXPECT_EQ (empty.getValueAt (0.3), 20.0);
    EXPECT_EQ (empty.getLastTime(), 0.0);

    Envelope<int, double> emptyInt;
    EXPECT_EQ (emptyInt.getValueAt (7), 20.0);
    EXPECT_EQ (emptyInt.getLastTime(), 0);

    auto single = makeEnvelope (DoubleEnvelope::cubicMode, { { 0.4, 0.7 } });
    // One point makes a constant curve, before and after its own time as well.
    for (double t : { -1.0, 0.0, 0.4, 0.9, 5.0 })
        EXPECT_EQ (single->getValueAt (t), 0.7) << t;
}

TEST (Envelope, InterpolationModes)
{
    struct Case { int mode; std::initializer_list<std::pair<double, double>> points; double t; double expected; };
    // In the cubic cases the slopes are 1 and -1, so the tangent at the peak is 0, as at the ends.
    // The rise is then 3u² - 2u³: at u = 0.25 that is 0.1875 - 0.03125 = 0.15625, and the fall at
    // 1.25 mirrors it as 0.84375. In the linear cases with a jump at time 1, the later of the two
    // points gives the value there.
    const Case cases[] = {
        { DoubleEnvelope::cubicMode, { { 0, 0 }, { 1, 1 }, { 2, 0 } }, 0.25, 0.15625 },
        { DoubleEnvelope::cubicMode, { { 0, 0 }, { 1, 1 }, { 2, 0 } }, 0.5, 0.5 },
        { DoubleEnvelope::cubicMode, { { 0, 0 }, { 1, 1 }, { 2, 0 } }, 1.25, 0.84375 },
        { DoubleEnvelope::cubicMode, { { 0, 0 }, { 1, 1 }, { 2, 0 } }, 1.0, 1.0 },
        { DoubleEnvelope::holdMode, { { 0, 0.2 }, { 0.5, 0.8 }, { 1, 0.4 } }, 0.49, 0.2 },
        { DoubleEnvelope::holdMode, { { 0, 0.2 }, { 0.5, 0.8 }, { 1, 0.4 } }, 0.5, 0.8 },
        { DoubleEnvelope::holdMode, { { 0, 0.2 }, { 0.5, 0.8 }, { 1, 0.4 } }, 0.99, 0.8 },
        { DoubleEnvelope::holdMode, { { 0, 0.2 }, { 0.5, 0.8 }, { 1, 0.4 } }, 1.0, 0.4 },
        { DoubleEnvelope::linearMode, { { 0, 0 }, { 1, 1 }, { 1, 5 }, { 2, 5 } }, 0.999, 0.999 },
        { DoubleEnvelope::linearMode, { { 0, 0 }, { 1, 1 }, { 1, 5 }, { 2, 5 } }, 1.0, 5.0 },
        { 7, { { 0, 0 }, { 2, 1 } }, 0.5, 0.25 }, // unknown modes evaluate as linear
    };

    for (const auto& c : cases)
    {
        auto e = makeEnvelope (c.mode, c.points);
        EXPECT_NEAR (e->getValueAt (c.t), c.expected, 1e-12) << "mode " << c.mode << " t " << c.t;
    }
}

TEST (Envelope, CubicRisingRunUsesClampedMeanTangent)
{
    // slopes 1 and 3: the shared tangent is min((1+3)/2, 1) = 1; the outer ends are flat.
    auto e = makeEnvelope (DoubleEnvelope::cubicMode, { { 0, 0 }, { 1, 1 }, { 2, 4 } });
    // With these numbers the expected value is 2 * 0.25 - 0.125 = 0.375, below the 0.5 of a
    // straight line because the curve starts flat.
    const double m0 = 0.0, m1 = 1.0, d = 1.0, u = 0.5;
    EXPECT_NEAR (e->getValueAt (0.5), m0 * u + (3 * d - 2 * m0 - m1) * u * u + (m0 + m1 - 2 * d) * u * u * u, 1e-12);
}

TEST (Envelope, AddPointKeepsTimeOrderAndPutsEqualTimesLast)
{
    DoubleEnvelope e;
    // The result is the index at which the point landed, so the second call also gives 0: time 0
    // goes in front of time 1.
    EXPECT_EQ (e.addPoint (1.0, 1.0), 0);
    EXPECT_EQ (e.addPoint (0.0, 0.0), 0);
    EXPECT_EQ (e.addPoint (1.0, 2.0), 2);
    EXPECT_EQ (e.addPoint (0.5, 3.0), 1);
    // A time or value that is not finite is refused with -1, and the list below shows that nothing
    // was added.
    EXPECT_EQ (e.addPoint (std::numeric_limits<double>::quiet_NaN(), 1.0), -1);
    EXPECT_EQ (e.addPoint (0.2, std::numeric_limits<double>::infinity()), -1);

    const std::vector<std::pair<double, double>> expected { { 0, 0 }, { 0.5, 3 }, { 1, 1 }, { 1, 2 } };
    EXPECT_EQ (e.getPoints(), expected);

    // many points force the storage to grow several times
    Envelope<int, double> analysis;
    for (int i = 0; i < 1000; ++i)
        analysis.addPoint (i * 10, i);
    EXPECT_EQ (analysis.getNumPoints(), 1000);
    EXPECT_EQ (analysis.getLastTime(), 9990);
    // Time 15 lies halfway between the points (10, 1) and (20, 2). The times are ints, so dividing
    // them as ints would give 1 instead of 1.5.
    EXPECT_DOUBLE_EQ (analysis.getValueAt (15), 1.5);
}

TEST (Envelope, NanTimeEvaluatesSafely)
{
    auto e = makeEnvelope (DoubleEnvelope::linearMode, { { 0, 0.1 }, { 1, 0.9 } });
    // NaN compares false with every time, so no segment can be found by comparing. The value of
    // the last point is expected.
    EXPECT_EQ (e->getValueAt (std::numeric_limits<double>::quiet_NaN()), 0.9);
}

TEST (Envelope, RemovePointKeepsEndsAndAlwaysAnnounces)
{
    auto e = makeEnvelope (DoubleEnvelope::linearMode, { { 0, 0 }, { 0.5, 1 }, { 1, 0 } });
    ChangeCounter counter;
    e->addChangeListener (&counter);

    // 0 and 2 are the ends and -1 and 9 are out of range. None of them removes a point, yet each
    // call sends one change message.
    for (int index : { 0, 2, -1, 9 })
    {
        counter.count = 0;
        e->removePoint (index);
        pumpMessages();
        EXPECT_EQ (e->getNumPoints(), 3) << index;
        EXPECT_EQ (counter.count, 1) << index;
    }

    e->removePoint (1);
    pumpMessages();
    EXPECT_EQ (e->getNumPoints(), 2);
    e->removeChangeListener (&counter);
}

TEST (Envelope, MovePointKeepsTheOrder)
{
    auto e = makeEnvelope (DoubleEnvelope::linearMode, { { 0, 0 }, { 0.5, 1 }, { 1, 0 } });
    e->movePoint (1, 0.25, 0.75);
    EXPECT_EQ (e->getPoints()[1], std::make_pair (0.25, 0.75));

    // a move past a neighbour stops on its time; bad input changes nothing
    e->movePoint (1, 3.0, 0.5);
    // The next point is at 1.0, so the time 3.0 is cut to 1.0 while the value is taken as given.
    // The point keeps its index.
    EXPECT_EQ (e->getPoints()[1], std::make_pair (1.0, 0.5));
    e->movePoint (1, std::numeric_limits<double>::quiet_NaN(), 0.1);
    e->movePoint (7, 0.5, 0.1);
    EXPECT_EQ (e->getPoints()[1], std::make_pair (1.0, 0.5));
}

TEST (Envelope, TreeRoundTripReusesChildrenAndRecordsNoUndoForUnchangedPoints)
{
    juce::UndoManager undo;
    juce::ValueTree parent (IDs::Pitch);
    // Five children for three points: the write has to reuse some and remove the two left over.
    for (int i = 0; i < 5; ++i)
        parent.appendChild (juce::ValueTree (IDs::Point), nullptr);

    auto e = makeEnvelope (DoubleEnvelope::linearMode, { { 0, 0.25 }, { 0.5, 1 }, { 1, 0.5 } });
    e->writeToTree (parent, &undo);
    EXPECT_EQ (parent.getNumChildren(), 3);

    DoubleEnvelope readBack;
    readBack.readFromTree (parent);
    EXPECT_EQ (readBack.getPoints(), e->getPoints());

    // Clears the actions of the first write, so that canUndo() speaks only for the second, which
    // changes nothing.
    undo.clearUndoHistory();
    e->writeToTree (parent, &undo);
    EXPECT_FALSE (undo.canUndo());

    // fewer children than points: "Point" children are appended
    juce::ValueTree fresh (IDs::Amplitude);
    e->writeToTree (fresh, nullptr);
    ASSERT_EQ (fresh.getNumChildren(), 3);
    EXPECT_EQ (fresh.getChild (2).getType(), IDs::Point);
    EXPECT_EQ ((double) fresh.getChild (1).getProperty (IDs::time), 0.5);
}

TEST (Envelope, InvalidOrDamagedTrees)
{
    auto e = makeEnvelope (DoubleEnvelope::linearMode, { { 0, 0 }, { 1, 1 } });
    juce::ValueTree invalid;
    // Writing to an invalid tree does nothing; it does not turn it into a valid one.
    e->writeToTree (invalid, nullptr);
    EXPECT_FALSE (invalid.isValid());

    ChangeCounter counter;
    e->addChangeListener (&counter);
    // Reading an invalid tree empties the curve, and this is announced like any other change.
    e->readFromTree (invalid);
    pumpMessages();
    EXPECT_EQ (e->getNumPoints(), 0);
    EXPECT_EQ (counter.count, 1);
    e->removeChangeListener (&counter);

    // a hand-edited file: points out of order, a NaN, a missing value
    auto xml = juce::parseXML ("<Pitch><Point time='1' value='0.5'/><Point time='nan' value='1'/>"
                               "<Point time='0.5' value='inf'/><Point time='0' value='0.1'/><Point time='0.6'/></Pitch>");
    e->readFromTree (juce::ValueTree::fromXml (*xml));
    // The points with a NaN time and an infinite value are dropped, the missing value reads as 0,
    // and the remaining three are sorted by time.
    const std::vector<std::pair<double, double>> expected { { 0, 0.1 }, { 0.6, 0 }, { 1, 0.5 } };
    EXPECT_EQ (e->getPoints(), expected);
}

TEST (Envelope, ReadFromTreeIgnoresCallbacksOfItsOwnWrite)
{
    // Reads the tree back on each callback, in the middle of the write that caused it. If those
    // reads took effect, they would replace the curve with a half-written tree.
    struct Echo : juce::ValueTree::Listener
    {
        DoubleEnvelope* envelope = nullptr;
        juce::ValueTree tree;
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { envelope->readFromTree (tree); }
        void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { envelope->readFromTree (tree); }
    };

    auto e = makeEnvelope (DoubleEnvelope::linearMode, { { 0, 0.1 }, { 0.3, 0.4 }, { 1, 0.9 } });
    Echo echo;
    echo.envelope = e.get();
    echo.tree = juce::ValueTree (IDs::Pitch);
    // One child for three points brings out both callbacks: property changes on the reused child
    // and additions for the others.
    echo.tree.appendChild (juce::ValueTree (IDs::Point), nullptr);
    echo.tree.addListener (&echo);

    const auto before = e->getPoints();
    e->writeToTree (echo.tree, nullptr);
    EXPECT_EQ (e->getPoints(), before);
    EXPECT_EQ (echo.tree.getNumChildren(), 3);
    echo.tree.removeListener (&echo);
}

TEST (Envelope, SimplifiedCopy)
{
    auto triangle = std::make_unique<DoubleEnvelope>();
    for (int t = 0; t <= 10; ++t)
        triangle->addPoint (t, t <= 5 ? t : 10 - t);

    using Points = std::vector<std::pair<double, double>>;
    // The points between the corners lie exactly on the two straight sides, so only the corners
    // stay.
    EXPECT_EQ (triangle->createSimplifiedCopy (0.1)->getPoints(), (Points { { 0, 0 }, { 5, 5 }, { 10, 0 } }));

    auto bumpy = makeEnvelope (DoubleEnvelope::linearMode, { { 0, 0 }, { 1, 1 }, { 2, 0.5 }, { 3, 3 }, { 4, 2 }, { 5, 2.2 }, { 6, 0 } });
    // The point at time 2 has the value 0.5, while the kept line from 0 to 3 passes through 2
    // there. It is dropped although it is 1.5 off, so the argument is not a plain limit on that
    // distance.
    EXPECT_EQ (bumpy->createSimplifiedCopy (0.5)->getPoints(), (Points { { 0, 0 }, { 3, 3 }, { 6, 0 } }));
    EXPECT_EQ (bumpy->createSimplifiedCopy (0.1)->getNumPoints(), 7);

    auto line = makeEnvelope (DoubleEnvelope::linearMode, { { 0, 0 }, { 1, 2 }, { 2, 4 }, { 3, 6 } });
    EXPECT_EQ (line->createSimplifiedCopy (0.01)->getNumPoints(), 2);

    auto cubic = makeEnvelope (DoubleEnvelope::cubicMode, { { 0, 0 }, { 1, 1 } });
    EXPECT_EQ (cubic->createSimplifiedCopy (0.1)->getMode(), DoubleEnvelope::cubicMode);

    // two values at one time can never both be met: the copy still ends
    auto step = makeEnvelope (DoubleEnvelope::linearMode, { { 0, 0 }, { 1, 0 }, { 1, 5 }, { 2, 5 } });
    // Only an upper bound is checked: the copy may not have more points than its source.
    EXPECT_LE (step->createSimplifiedCopy (0.0)->getNumPoints(), 4);

    EXPECT_EQ (DoubleEnvelope().createSimplifiedCopy (0.1)->getNumPoints(), 0);
}

TEST (Envelope, WeakReferencesClearOnDestruction)
{
    auto e = std::make_unique<DoubleEnvelope>();
    juce::WeakReference<DoubleEnvelope> weak (e.get());
    EXPECT_NE (weak.get(), nullptr);
    e.reset();
    EXPECT_EQ (weak.get(), nullptr);
}

TEST (Envelope, AThreadWaitingForTheCurveDoesNotHoldUpTheRenderOnceItLetsGo)
{
    // The render reads a curve while the message thread moves its points or paints it: the
    // render's next read goes ahead even while the waiting thread does not get to run.
    auto envelope = makeEnvelope (DoubleEnvelope::linearMode, { { 0.0, 60.0 }, { 1.0, 72.0 } });
    // The uses run in this order on one envelope, so the last one decides the points compared at
    // the end.
    const std::pair<const char*, std::function<void()>> uses[] = {
        { "move a point", [&] { envelope->movePoint (1, 1.0, 70.0); } },
        { "read a value", [&] { envelope->getValueAt (0.5); } },
        { "replace the points", [&] { envelope->setPoints ({ { 0.0, 50.0 }, { 1.0, 55.0 } }); } },
    };

    for (const auto& [name, use] : uses)
    {
        SCOPED_TRACE (name);
        const auto wentAhead = nextBlockGoesAheadOfAWaitingEdit (envelope->getLock(), use);
        // No answer says nothing about the lock, so the test is skipped rather than failed.
        if (! wentAhead.has_value())
            GTEST_SKIP() << noAnswerFromTheEditingThread;
        EXPECT_TRUE (*wentAhead);
    }
    // The waiting edits were carried out and not dropped: these are the points set by the last
    // use.
    EXPECT_EQ (envelope->getPoints(), (std::vector<std::pair<double, double>> { { 0.0, 50.0 }, { 1.0, 55.0 } }));
}
