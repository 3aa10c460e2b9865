#include "canvas/GestureList.h"

GestureList::GestureList (AudioMediator& hubToShow) : hub (hubToShow)
{
}

GestureList::~GestureList() = default;
