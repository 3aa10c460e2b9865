#pragma once

#include "app/ScribtoneApp.h"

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
