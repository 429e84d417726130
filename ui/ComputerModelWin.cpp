/*
 * Lists the drives unlabelled at once; their names reach the model later.
 */
#include "ComputerModel.h"

#include "Drives.h"

QList<TComputerPlace> ComputerPlaces()
{
    return DrivePlacesOf(SystemDrives());
}

void ReadPlaceLabelsLater(TComputerModel& model)
{
    ReadDriveLabelsLater(model);
}
