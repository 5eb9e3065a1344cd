# The program's layers, lowest first: each is a folder of sources and a
# static library that links only the layers named after USES. A layer's
# files include only their own folder and the folders it uses; the test
# tests/layers checks every #include "..." against this list, and the native
# and the browser build both read it. The uses must form no cycle.
#
#   quorvane_layer(NAME FOLDER [USES LAYER...])
quorvane_layer(base      base)
# The screen model; its picture writers through libpng (display/Png.cpp), or
# without it in the browser build (display/NoLibpng.cpp).
quorvane_layer(display   display   USES base)
# The antenna rotator through Hamlib (rotator/Hamlib.cpp), or no rotator in
# the browser build (rotator/NoHamlib.cpp).
quorvane_layer(rotator   rotator   USES base)
quorvane_layer(geodesy   geodesy   USES base)
quorvane_layer(map       map       USES geodesy display base)
quorvane_layer(scatter   scatter   USES map geodesy base)
quorvane_layer(formats   formats   USES display base)
# The space-weather feeds: readers over bytes, the settings, the downloads.
quorvane_layer(spaceweather spaceweather USES base)
quorvane_layer(fetch     fetch     USES base)
# Reports that a signal was heard (cluster and RBN lines, ADIF logs): read,
# classified, written out.
quorvane_layer(spots     spots     USES geodesy base)
# The spot sources on the network: a DX cluster over telnet (POSIX sockets,
# spotnet/Cluster.cpp) and PSK Reporter over MQTT (libmosquitto,
# spotnet/Mqtt.cpp, its messages read in PskReport.cpp), or nothing in the
# browser build (NoNetwork.cpp).
quorvane_layer(spotnet   spotnet   USES spots geodesy base)
# Spots placed as the scatter that carried them: the AU reflection region of
# a pair, F2's marks, the Es midpoint and its MUF, the overlap density; and
# such a spot as the result files write it (formats).
quorvane_layer(spotgeo   spotgeo   USES scatter spots map geodesy formats display base)
quorvane_layer(platform  platform  USES display base)
quorvane_layer(kernel    kernel    USES spotgeo spots rotator platform spaceweather formats scatter map geodesy display base)
quorvane_layer(ui        ui        USES kernel spotgeo spots rotator platform spaceweather formats scatter map geodesy display base)
quorvane_layer(features  features  USES ui kernel spotgeo spots rotator platform formats spaceweather scatter map geodesy display base)
# The front ends: each its event translation and presentation over the
# platform interface, nothing of the program above it.
quorvane_layer(headless  platform/headless  USES platform display base)
quorvane_layer(sdl       platform/sdl       USES platform display base)
quorvane_layer(web       platform/web       USES platform display base)
# Start-up, the feature table, the key loop and main: everything.
quorvane_layer(app       app       USES features ui kernel spotgeo spotnet spots rotator platform formats fetch spaceweather scatter map geodesy display base headless sdl web)
