// Computer players' unit jobs: raising, building and keeping up units for their task forces.
#pragma once
