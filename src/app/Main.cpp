#include "app/ScribtoneApp.h"

START_JUCE_APPLICATION (ScribtoneApp)
