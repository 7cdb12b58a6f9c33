// Computer players' technology and territory jobs: research, morale, population and plague.
#pragma once
