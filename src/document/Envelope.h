#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include "document/DocumentNames.h"
#include "document/FileNumbers.h"
#include "tracks/RenderLock.h"

#include <cmath>
#include <limits>
#include <type_traits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

/** A breakpoint curve: (time, value) points kept in time order and evaluated by hold (0), linear
    (1) or cubic (2) interpolation; any other mode evaluates as linear.

    Envelope<double,double> is a gesture's pitch or amplitude curve over gesture-local time 0..1,
    or a plug-in parameter curve over project seconds; it is saved as "Point" children.
    Envelope<int,double> is a sample's pitch-analysis curve over sample positions.

    Every operation takes the envelope's own (re-entrant) lock, because the audio thread evaluates
    envelopes every block while the message thread edits them. The message-thread operations never
    allocate, free or touch a ValueTree while holding that lock, so the audio thread never waits
    behind an allocation, and no thread queues on the lock (render_lock), so the audio thread
    never waits for a thread that was handed the lock but is not running. Replacing or removing
    points is announced by an asynchronous change message; addPoint announces nothing (its
    callers repaint or save themselves).
*/
template <typename TimeType, typename ValueType = double>
class Envelope : public juce::ChangeBroadcaster
{
public:
    using Point = std::pair<TimeType, ValueType>;

    static constexpr int holdMode = 0;
    static constexpr int linearMode = 1;
    static constexpr int cubicMode = 2;

    /** An empty envelope; Envelope<int,double> is always built linear. */
    explicit Envelope (int interpolationMode = linearMode) : mode (interpolationMode) {}

    ~Envelope() override { masterReference.clear(); }

    /** Inserts a point after every point whose time is at most `time` and returns its index.
        A non-finite time or value is refused and gives -1.
    */
    int addPoint (TimeType time, ValueType value)
    {
        if (! isFinite (time) || ! isFinite (value))
            return -1;

        for (;;)
        {
            std::vector<Point> larger;   // grown outside the lock, swapped in under it

            {
                const render_lock::ScopedBriefLock sl (lock);

                if (points.size() < points.capacity())
                {
                    auto position = std::upper_bound (points.begin(), points.end(), time,
                                                      [] (TimeType t, const Point& p) { return t < p.first; });
                    auto index = (int) std::distance (points.begin(), position);
                    points.insert (position, { time, value });
                    return index;
                }
            }

            size_t wanted;
            {
                const render_lock::ScopedBriefLock sl (lock);
                wanted = juce::jmax ((size_t) 8, points.size() * 2);
            }

            larger.reserve (wanted);
            {
                const render_lock::ScopedBriefLock sl (lock);
                if (points.size() < larger.capacity())
                {
                    larger.assign (points.begin(), points.end());
                    points.swap (larger);
                }
            }
            // `larger` now holds the old storage and is freed here, outside the lock.
        }
    }

    /** Removes the point at `index` when it is neither the first nor the last point, and always
        sends a change message.
    */
    void removePoint (int index)
    {
        {
            const render_lock::ScopedBriefLock sl (lock);
            if (index > 0 && index < (int) points.size() - 1)
                points.erase (points.begin() + index);
        }
        sendChangeMessage();
    }

    /** Moves the point at `index` to (`time`, `value`) in place, keeping its time between its
        neighbours' times so the points stay in order. Allocates nothing and sends no change
        message (the caller announces a finished step). A non-finite time or value, or an index
        out of range, changes nothing.
    */
    void movePoint (int index, TimeType time, ValueType value)
    {
        if (! isFinite (time) || ! isFinite (value))
            return;

        const render_lock::ScopedBriefLock sl (lock);

        if (index < 0 || index >= (int) points.size())
            return;

        const auto i = (size_t) index;
        if (i > 0)
            time = std::max (time, points[i - 1].first);
        if (i + 1 < points.size())
            time = std::min (time, points[i + 1].first);

        points[i] = { time, value };
    }

    /** Removes every point and sends a change message. */
    void clear()
    {
        std::vector<Point> old;
        {
            const render_lock::ScopedBriefLock sl (lock);
            points.swap (old);
        }
        sendChangeMessage();
    }

    /** What a curve without points reads as, wherever it is asked. */
    static constexpr double valueWithoutPoints = 20.0;

    /** The curve's value at `time`: valueWithoutPoints without points; the first value at or
        before the first time, the last value at or after the last time; otherwise interpolated
        by the mode. Allocates nothing; safe on the audio thread.
    */
    double getValueAt (TimeType time) const
    {
        return findValueAt (time).value_or (valueWithoutPoints);
    }

    /** The curve's value at `time` as getValueAt() gives it, or nothing without points: one look
        under the lock where a caller would otherwise ask getNumPoints() too. */
    std::optional<double> findValueAt (TimeType time) const
    {
        const render_lock::ScopedBriefLock sl (lock);

        const auto numPoints = points.size();
        if (numPoints == 0)
            return std::nullopt;

        if (time <= points.front().first)
            return (double) points.front().second;

        if (time >= points.back().first)
            return (double) points.back().second;

        for (size_t i = 0; i + 1 < numPoints; ++i)
        {
            const auto& [t0, y0] = points[i];
            const auto& [t1, y1] = points[i + 1];

            if (! (t0 <= time && time < t1))
                continue;

            if (mode == holdMode || t0 == t1)
                return (double) y0;

            const double u = (double) (time - t0) / (double) (t1 - t0);
            const double d = (double) y1 - (double) y0;

            if (mode != cubicMode)
                return (double) y0 + d * u;

            const double slope = d / (double) (t1 - t0);
            const double previousSlope = i == 0 ? 0.0 : slopeBetween (i - 1, i);
            const double nextSlope = i + 2 >= numPoints ? 0.0 : slopeBetween (i + 1, i + 2);
            const double m0 = tangent (slope, previousSlope);
            const double m1 = tangent (slope, nextSlope);

            return (double) y0 + m0 * u + (3.0 * d - 2.0 * m0 - m1) * u * u + (m0 + m1 - 2.0 * d) * u * u * u;
        }

        // Only a time that compares with nothing (NaN) gets here.
        return (double) points.back().second;
    }

    /** The last point's time, 0 without points. */
    TimeType getLastTime() const
    {
        const render_lock::ScopedBriefLock sl (lock);
        return points.empty() ? TimeType() : points.back().first;
    }

    int getMode() const
    {
        const render_lock::ScopedBriefLock sl (lock);
        return mode;
    }

    int getNumPoints() const
    {
        const render_lock::ScopedBriefLock sl (lock);
        return (int) points.size();
    }

    /** A copy of the points, taken under the lock (the copy's storage is allocated outside it). */
    std::vector<Point> getPoints() const
    {
        std::vector<Point> copy;
        for (;;)
        {
            size_t wanted;
            {
                const render_lock::ScopedBriefLock sl (lock);
                wanted = points.size();
            }
            copy.reserve (wanted);
            {
                const render_lock::ScopedBriefLock sl (lock);
                if (points.size() <= copy.capacity())
                {
                    copy.assign (points.begin(), points.end());
                    return copy;
                }
            }
        }
    }

    /** Replaces every point at once (sorted by time, non-finite points dropped) and sends a change
        message.
    */
    void setPoints (std::vector<Point> newPoints)
    {
        sanitise (newPoints);
        {
            const render_lock::ScopedBriefLock sl (lock);
            points.swap (newPoints);
        }
        sendChangeMessage();
    }

    /** Calls reader (points) with the points, sorted by time, under the lock: for a reader that
        looks up many values at once without copying them (an audio thread among them). */
    template <typename Reader>
    void readPoints (Reader&& reader) const
    {
        const render_lock::ScopedBriefLock sl (lock);
        reader (static_cast<const std::vector<Point>&> (points));
    }

    /** The lock every operation takes; hold it to read several values consistently. */
    const juce::CriticalSection& getLock() const noexcept { return lock; }

    /** Writes the points as children of `parent` through `undoManager`: existing children are
        reused by index (so an unchanged point records no undo action), missing "Point" children
        are appended and surplus children removed. Tree callbacks caused by this write are ignored
        by readFromTree on this envelope. An invalid parent is left alone.
    */
    void writeToTree (juce::ValueTree parent, juce::UndoManager* undoManager)
    {
        if (! parent.isValid())
            return;

        const juce::ScopedValueSetter<bool> writingNow (writing, true);
        const auto copy = getPoints();

        for (size_t i = 0; i < copy.size(); ++i)
        {
            const auto time = (double) copy[i].first;
            const auto value = (double) copy[i].second;

            if ((int) i < parent.getNumChildren())
            {
                auto child = parent.getChild ((int) i);
                child.setProperty (IDs::time, time, undoManager);
                child.setProperty (IDs::value, value, undoManager);
            }
            else
            {
                juce::ValueTree point (IDs::Point);
                point.setProperty (IDs::time, time, nullptr);
                point.setProperty (IDs::value, value, nullptr);
                parent.appendChild (point, undoManager);
            }
        }

        while (parent.getNumChildren() > (int) copy.size())
            parent.removeChild ((int) copy.size(), undoManager);
    }

    /** Reads the points from the children of `parent` ("time" and "value", 0 when missing) and
        sends a change message; does nothing while this envelope is writing itself into a tree.
        Points with unreadable or non-finite numbers, or a value outside [lowestValue,
        highestValue], are dropped and the rest put in time order, so a damaged file cannot break
        the evaluation.
    */
    void readFromTree (const juce::ValueTree& parent,
                       double lowestValue = -std::numeric_limits<double>::max(),
                       double highestValue = std::numeric_limits<double>::max())
    {
        if (! writing)
            setPoints (readPointsFromTree (parent, lowestValue, highestValue));
    }

    /** The points readFromTree takes from `parent`, before they are put in time order. Reads
        nothing but the tree, so it can run on any thread while no one changes the tree.
    */
    static std::vector<Point> readPointsFromTree (const juce::ValueTree& parent,
                                                  double lowestValue = -std::numeric_limits<double>::max(),
                                                  double highestValue = std::numeric_limits<double>::max())
    {
        std::vector<Point> newPoints;
        newPoints.reserve ((size_t) parent.getNumChildren());

        // Read without the framework's number conversions, which overflow on some texts (a file
        // may hold anything); a time beyond the time type's range is damage too.
        constexpr auto lowestTime = std::is_integral_v<TimeType> ? (double) std::numeric_limits<TimeType>::min() : -1.0e300;
        constexpr auto highestTime = std::is_integral_v<TimeType> ? (double) std::numeric_limits<TimeType>::max() : 1.0e300;
        const auto unreadable = std::numeric_limits<double>::quiet_NaN();

        // Read where they stand, without a copy of each text.
        static const juce::var missing (0.0);
        const auto property = [] (const juce::ValueTree& point, const juce::Identifier& name) -> const juce::var&
        {
            const auto* found = point.getPropertyPointer (name);
            return found != nullptr ? *found : missing;
        };

        for (const auto& child : parent)
        {
            const auto time = FileNumbers::readReal (property (child, IDs::time), unreadable, lowestTime, highestTime);
            const auto value = FileNumbers::readReal (property (child, IDs::value), unreadable, lowestValue, highestValue);

            if (! std::isnan (time) && ! std::isnan (value))
                newPoints.emplace_back ((TimeType) time, (ValueType) value);
        }

        return newPoints;
    }

    /** A new envelope with the same mode that follows this one within (largest − smallest value)
        × `toleranceFraction`, starting from the end points and adding, pass by pass, the first
        point with the largest error. Ends after at most as many passes as there are points, so
        points that can never all be met (two values at one time) cannot make it run away.
    */
    std::unique_ptr<Envelope> createSimplifiedCopy (double toleranceFraction) const
    {
        auto copy = std::make_unique<Envelope> (getMode());
        const auto source = getPoints();

        if (source.empty())
            return copy;

        auto [smallest, largest] = std::minmax_element (source.begin(), source.end(),
                                                        [] (const Point& a, const Point& b) { return a.second < b.second; });
        const double tolerance = ((double) largest->second - (double) smallest->second) * toleranceFraction;

        std::vector<bool> taken (source.size(), false);
        copy->addPoint (source.front().first, source.front().second);
        taken.front() = true;

        if (source.size() > 1)
        {
            copy->addPoint (source.back().first, source.back().second);
            taken.back() = true;
        }

        for (size_t pass = 0; pass < source.size(); ++pass)
        {
            double largestError = 0.0;
            int chosen = -1;

            for (size_t i = 0; i < source.size(); ++i)
            {
                if (taken[i])
                    continue;

                const double error = std::abs (copy->getValueAt (source[i].first) - (double) source[i].second);
                if (error > largestError)
                {
                    largestError = error;
                    chosen = (int) i;
                }
            }

            if (chosen < 0 || largestError <= tolerance)
                break;

            copy->addPoint (source[(size_t) chosen].first, source[(size_t) chosen].second);
            taken[(size_t) chosen] = true;
        }

        return copy;
    }

private:
    template <typename Number>
    static bool isFinite (Number n) noexcept
    {
        if constexpr (std::is_floating_point_v<Number>)
            return std::isfinite (n);
        else
            return true;
    }

    static void sanitise (std::vector<Point>& list)
    {
        list.erase (std::remove_if (list.begin(), list.end(),
                                    [] (const Point& p) { return ! isFinite (p.first) || ! isFinite (p.second); }),
                    list.end());
        std::stable_sort (list.begin(), list.end(), [] (const Point& a, const Point& b) { return a.first < b.first; });
    }

    double slopeBetween (size_t a, size_t b) const noexcept
    {
        const auto dt = points[b].first - points[a].first;
        return dt == TimeType() ? 0.0 : ((double) points[b].second - (double) points[a].second) / (double) dt;
    }

    static double tangent (double slope, double neighbourSlope) noexcept
    {
        return slope * neighbourSlope > 0.0 ? juce::jlimit (-1.0, 1.0, (slope + neighbourSlope) / 2.0) : 0.0;
    }

    std::vector<Point> points;
    int mode;
    juce::CriticalSection lock;
    bool writing = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Envelope)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Envelope)
};
