#pragma once

#include "app/ScribtoneApp.h"

#include <cstdlib>

/** A running application without its main window: the hub, the sound engine and the other
    services exist and every static getter works, headless.
*/
class TestApplication
{
public:
    TestApplication()  { app.createServices(); }
    ~TestApplication() { app.destroyServices(); }

    ScribtoneApp& get() noexcept { return app; }

private:
    ScribtoneApp app;
};

/** The main content needs a screen (its windows centre themselves on it): scripts/test starts
    Xvfb. */
inline bool hasDisplay() { return std::getenv ("DISPLAY") != nullptr; }
