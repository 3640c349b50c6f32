#pragma once
// The factory of the Catmull-Rom controller.
#include "Controllers/CCatmullRomController.h"
#include "DemoSys/IEntityFactory.h"

class CCatmullRomFactory : public Tolvark::DemoSys::CTQEntitityFactory<CCatmullRomController> {};
